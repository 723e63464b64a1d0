/*
 * Prints strings and byte arrays in quotes and variants as QDebug shows them, from the global
 * namespace, where argument-dependent lookup finds the overloads for Qt's types.
 */
#pragma once

// Readable failure messages for Qt values in GoogleTest assertions.

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
inline void PrintTo(const QByteArray& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    QString text;
    // The temporary QDebug ends with this statement, so `text` is complete before it is read.
    QDebug(&text) << value;
    *os << text.toStdString();
}
inline void PrintTo(const QVariantMap& value, std::ostream* os)
{
    QString text;
    QDebug(&text) << value;
    *os << text.toStdString();
}
