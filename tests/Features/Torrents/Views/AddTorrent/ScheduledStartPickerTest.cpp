#include "Features/Torrents/Views/AddTorrent/ScheduledStartPicker.h"
#include "Features/Torrents/Model/ScheduledStartDate.h"
#include "Features/Torrents/Views/TaskList/ScheduledStartDateText.h"

#include <QDateTimeEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vx {
namespace {

    using Components = ScheduledStartPicker::Components;

    // Fixes both language and clock, so the expected texts do not depend on the settings of the
    // machine that runs the tests.
    AppLocale german()
    {
        return AppLocale::fromIdentifier("de_DE", AppHourCycle::ZeroToTwentyThree);
    }

    // The owner's side of the binding: a stored date and a log of the writes.
    struct Owner {
        // What get returns. Tests assign to it directly to play a change made elsewhere, which
        // leaves no entry in writes.
        QDateTime stored;
        QList<QDateTime> writes {};
        // Both lambdas capture this, so the owner must stay where it is and outlive every picker
        // that holds the configuration.
        ScheduledStartPicker::Configuration configuration(Components components, AppLocale locale = german())
        {
            ScheduledStartPicker::Binding binding;
            binding.get = [this] { return stored; };
            binding.set = [this](const QDateTime& value) {
                // Logged on each call, even when the value equals the stored one, so the size of
                // writes counts calls and not changes.
                writes << value;
                stored = value;
            };
            return { binding, components, std::move(locale), QStringLiteral("Scheduled start date") };
        }
    };

    TEST(ScheduledStartPicker, PickerFrameInsideItsContainer)
    {
        // The rows follow one rule: x is 8, the width is the container's less 8 but not below 0,
        // the height is at most 22, and y is half the height left over, rounded. For 200x30 that
        // gives width 192 and y (30 - 22) / 2 = 4; for a height of 25 it is 1.5, hence 2.
        struct Case {
            QSize container;
            QRect expected;
        } cases[] = {
            { QSize(200, 30), QRect(8, 4, 192, 22) }, // the usual row: 22 high, centred
            { QSize(200, 20), QRect(8, 0, 192, 20) }, // lower than the picker: fills it
            { QSize(5, 30), QRect(8, 4, 0, 22) }, // narrower than the inset: no width
            { QSize(8, 30), QRect(8, 4, 0, 22) },
            { QSize(100, 25), QRect(8, 2, 92, 22) }, // 1.5 rounds away from zero
            { QSize(0, 0), QRect(8, 0, 0, 0) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.container.width() << "x" << c.container.height());
            EXPECT_EQ(ScheduledStartPickerContainer::pickerFrame(c.container), c.expected);
        }

        Owner owner { QDateTime(QDate(2025, 3, 10), QTime(14, 37)) };
        ScheduledStartPicker picker(owner.configuration(Components::Date));
        // Qt holds back resize events for a hidden widget, so the picker has to be shown before
        // the loop reads the field's geometry straight after each resize.
        picker.show();
        // Repeats the table on a live widget, to show that the layout really uses the frame
        // computed by the static function.
        for (const Case& c : cases) {
            picker.resize(c.container);
            EXPECT_EQ(picker.datePicker()->geometry(), c.expected);
        }
        EXPECT_EQ(picker.sizeHint().height(), 30);
        // The hint is the field's own width; the inset of 8 is not added to it.
        EXPECT_EQ(picker.sizeHint().width(), picker.datePicker()->sizeHint().width());
    }

    TEST(ScheduledStartPicker, FieldIsSteppedInPlaceAndShowsNoSeconds)
    {
        // The 52 seconds are there to show that a stored value with seconds does not bring a
        // seconds section into the field.
        Owner owner { QDateTime(QDate(2025, 3, 10), QTime(14, 37, 52)) };
        struct Case {
            const char* locale;
            Components components;
            QString expectedFormat;
        } cases[] = {
            { "de_DE", Components::Date, "dd.MM.yyyy" },
            { "de_DE", Components::Time, "HH:mm" },
            { "en_US", Components::Date, "M/d/yyyy" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.locale);
            // No clock is passed here, so each pattern comes from the locale's own habit.
            ScheduledStartPicker picker(owner.configuration(c.components, AppLocale::fromIdentifier(c.locale)));
            QDateTimeEdit* field = picker.datePicker();
            EXPECT_EQ(field->displayFormat(), c.expectedFormat);
            // Without the popup the field keeps its up and down arrows, which step the section the
            // cursor is in.
            EXPECT_FALSE(field->calendarPopup());
            // With keyboard tracking the field reports each change while the user types, not just
            // when editing ends.
            EXPECT_TRUE(field->keyboardTracking());
            EXPECT_EQ(field->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
            // displayedSections is a set of flags, so the seconds bit is masked out and tested
            // alone.
            EXPECT_FALSE(field->displayedSections() & QDateTimeEdit::SecondSection);
            EXPECT_EQ(field->font().pixelSize(), 11);
            EXPECT_EQ(field->accessibleName(), "Scheduled start date");
        }
        // Every locale's time pattern loses its seconds, whatever the clock.
        for (const char* id : { "en_US", "de_DE", "ja_JP", "fr_FR", "ko_KR" }) {
            // Each language is tried with both clocks, because choosing a clock other than the
            // locale's own calls for a different pattern, and that one must lose its seconds too.
            for (const AppHourCycle cycle : { AppHourCycle::ZeroToTwentyThree, AppHourCycle::OneToTwelve }) {
                const QString pattern
                    = ScheduledStartPicker::displayFormat(Components::Time, AppLocale::fromIdentifier(id, cycle));
                // The search covers the whole pattern, quoted text included, so a literal word
                // with an s in it would fail here as well.
                EXPECT_FALSE(pattern.contains(u's')) << id << " " << pattern.toStdString();
                EXPECT_TRUE(pattern.contains(u'm')) << id;
                const QString date
                    = ScheduledStartPicker::displayFormat(Components::Date, AppLocale::fromIdentifier(id));
                EXPECT_TRUE(date.contains(QLatin1String("yyyy"))) << id << " " << date.toStdString();
                // The search is case-sensitive: a capital M is the month and belongs here, while a
                // small m would be minutes.
                EXPECT_FALSE(date.contains(u'H') || date.contains(u'm')) << id;
            }
        }
    }

    // The time a user picks shows the same in the field and, once the task
    // waits, in its row's start chip: one pattern per language and clock.
    TEST(ScheduledStartPicker, FieldShowsTheTimeAsTheTaskRowDoes)
    {
        // 14:05 tells the two clocks apart (2:05 against 14:05), and its single-digit minute shows
        // whether padding is kept.
        const QDateTime start(QDate(2025, 3, 10), QTime(14, 5));
        const QDateTime now(QDate(2025, 3, 10), QTime(9, 0));
        for (const char* id :
            { "en_US", "en_GB", "de_DE", "es_ES", "fr_FR", "ja_JP", "ko_KR", "zh-Hans", "tr", "ar" }) {
            // The empty optional leaves the choice of clock to the language; the other two
            // override it.
            for (const std::optional<AppHourCycle> cycle : { std::optional<AppHourCycle>(),
                     std::optional(AppHourCycle::OneToTwelve), std::optional(AppHourCycle::ZeroToTwentyThree) }) {
                const AppLocale locale = AppLocale::fromIdentifier(id, cycle);
                // -1 in the trace stands for no override.
                SCOPED_TRACE(testing::Message() << id << " " << (cycle ? int(*cycle) : -1));
                Owner owner { start };
                ScheduledStartPicker picker(owner.configuration(Components::Time, locale));
                const QString field = picker.datePicker()->text();
                const QString chip = formatScheduledStartDate(start, now, locale, QTimeZone::systemTimeZone());
                // Only the end of the chip is compared, so the wording of the day before the
                // bullet is free to differ by language.
                EXPECT_TRUE(chip.endsWith(QStringLiteral(" \u2022 ") + field)) << chip.toStdString();
                // Ties both texts to the locale's formatter; without it the field and the chip
                // could agree on the same wrong text.
                EXPECT_EQ(field, locale.formattedTime(QTime(14, 5)));
                // A 12-hour clock writes the hour without a leading zero.
                if (cycle == AppHourCycle::OneToTwelve)
                    EXPECT_FALSE(field.contains(QStringLiteral("02"))) << field.toStdString();
                // The second alternative is 14 in Arabic-Indic digits, for a locale that writes
                // its numbers that way.
                if (cycle == AppHourCycle::ZeroToTwentyThree)
                    EXPECT_TRUE(field.contains(QStringLiteral("14")) || field.contains(QStringLiteral("\u0661\u0664")))
                        << field.toStdString();
            }
        }
    }

    TEST(ScheduledStartPicker, ArrowKeysWriteThroughTheBindingOnEveryStep)
    {
        // The sheet's wiring: the day field merges into the stored time, the
        // time field into the stored day; the owner redraws after every write.
        Owner owner { QDateTime(QDate(2025, 3, 10), QTime(14, 37, 52)) };
        // Parent of both pickers and so their owner. It is declared after the stored date's owner
        // and is therefore destroyed first, while the captured references still hold.
        QWidget window;
        // Builds a new configuration for each refresh and replaces the plain set. The plain one
        // would store the field's value whole, whereas this one takes the day from it and keeps
        // the stored hour and minute.
        auto dateConfiguration = [&owner] {
            auto configuration = owner.configuration(Components::Date);
            configuration.selection.set = [&owner](const QDateTime& day) {
                owner.writes << day;
                owner.stored = mergeScheduledStartDate(day, owner.stored);
            };
            return configuration;
        };
        auto timeConfiguration = [&owner] {
            auto configuration = owner.configuration(Components::Time);
            configuration.selection.set = [&owner](const QDateTime& time) {
                owner.writes << time;
                // The arguments swap roles compared with the date field: here the stored value
                // gives the day and the edited one the hour and minute.
                owner.stored = mergeScheduledStartDate(owner.stored, time);
            };
            return configuration;
        };
        auto* datePicker = new ScheduledStartPicker(dateConfiguration(), &window);
        auto* timePicker = new ScheduledStartPicker(timeConfiguration(), &window);
        datePicker->setGeometry(0, 0, 160, 30);
        timePicker->setGeometry(0, 40, 160, 30);
        window.show();
        // Stops the test if the window does not appear in time, before focus and key presses are
        // tried on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        QDateTimeEdit* dateField = datePicker->datePicker();
        dateField->setFocus();
        // An arrow key steps the current section, so the section is chosen first; Up then moves
        // the 10th to the 11th.
        dateField->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(dateField, Qt::Key_Up);
        // One key press must cause exactly one write. The merge inside that write also drops the
        // 52 seconds, as the next check shows.
        ASSERT_EQ(owner.writes.size(), 1);
        EXPECT_EQ(owner.stored, QDateTime(QDate(2025, 3, 11), QTime(14, 37)));
        // Plays the owner's redraw. Both pickers are refreshed because they show the same stored
        // date, and the time field would otherwise go on holding the old day.
        datePicker->refresh(dateConfiguration());
        timePicker->refresh(timeConfiguration());
        QTest::keyClick(dateField, Qt::Key_Up);
        EXPECT_EQ(owner.writes.size(), 2);
        EXPECT_EQ(owner.stored, QDateTime(QDate(2025, 3, 12), QTime(14, 37)));
        datePicker->refresh(dateConfiguration());
        timePicker->refresh(timeConfiguration());

        QDateTimeEdit* timeField = timePicker->datePicker();
        timeField->setFocus();
        timeField->setCurrentSection(QDateTimeEdit::MinuteSection);
        // Steps 14:37 down to 14:36; the day must still be the 12th set through the other field.
        QTest::keyClick(timeField, Qt::Key_Down);
        EXPECT_EQ(owner.writes.size(), 3);
        EXPECT_EQ(owner.stored, QDateTime(QDate(2025, 3, 12), QTime(14, 36)));
        timePicker->refresh(timeConfiguration());
        timeField->setCurrentSection(QDateTimeEdit::HourSection);
        QTest::keyClick(timeField, Qt::Key_Up);
        EXPECT_EQ(owner.stored, QDateTime(QDate(2025, 3, 12), QTime(15, 36)));
        // The stepper's buttons are the same edit.
        timePicker->refresh(timeConfiguration());
        // The hour is still the current section, so this takes 15:36 back to 14:36. It is the
        // fifth write, after two for the day, one for the minute and one for the hour.
        timeField->stepBy(-1);
        EXPECT_EQ(owner.stored, QDateTime(QDate(2025, 3, 12), QTime(14, 36)));
        EXPECT_EQ(owner.writes.size(), 5);
    }

    // Offsets of 400 ms either way leave the field alone and 600 ms moves it. A value the field
    // already shows closely enough therefore does not reset it during a redraw.
    TEST(ScheduledStartPicker, FieldFollowsTheBindingOnlyBeyondHalfASecond)
    {
        const QDateTime start(QDate(2025, 3, 10), QTime(14, 37, 0));
        Owner owner { start };
        ScheduledStartPicker picker(owner.configuration(Components::Time));
        ASSERT_EQ(picker.datePicker()->dateTime(), start);

        owner.stored = start.addMSecs(400);
        picker.refresh(owner.configuration(Components::Time));
        EXPECT_EQ(picker.datePicker()->dateTime(), start);

        owner.stored = start.addMSecs(-400);
        picker.refresh(owner.configuration(Components::Time));
        EXPECT_EQ(picker.datePicker()->dateTime(), start);

        // The field still holds the start time because both smaller offsets were ignored, so the
        // distance measured here is 600 ms and not the 1000 ms from the previous stored value.
        owner.stored = start.addMSecs(600);
        picker.refresh(owner.configuration(Components::Time));
        EXPECT_EQ(picker.datePicker()->dateTime(), start.addMSecs(600));

        // A large step backwards must be followed too, so the distance counts without its sign.
        owner.stored = start.addSecs(-3600);
        picker.refresh(owner.configuration(Components::Time));
        EXPECT_EQ(picker.datePicker()->dateTime(), start.addSecs(-3600));
        // Following the owner is no edit of the user's.
        EXPECT_TRUE(owner.writes.isEmpty());
    }

    TEST(ScheduledStartPicker, RefreshAppliesANewLocaleLabelAndParts)
    {
        Owner owner { QDateTime(QDate(2025, 3, 10), QTime(14, 37)) };
        ScheduledStartPicker picker(owner.configuration(Components::Date, german()));
        EXPECT_EQ(picker.datePicker()->text(), "10.03.2025");

        // Changes the language and the label but not the stored date, so a new text can come only
        // from the new pattern.
        auto configuration = owner.configuration(Components::Date, AppLocale::fromIdentifier("en_US"));
        configuration.accessibilityLabel = "Geplantes Startdatum";
        picker.refresh(configuration);
        EXPECT_EQ(picker.datePicker()->locale().name(), "en_US");
        EXPECT_EQ(picker.datePicker()->text(), "3/10/2025");
        EXPECT_EQ(picker.datePicker()->accessibleName(), "Geplantes Startdatum");

        // The same widget turns from a date field into a time field; no new picker is made.
        picker.refresh(owner.configuration(Components::Time, german()));
        EXPECT_EQ(picker.datePicker()->text(), "14:37");
        // Changing the pattern or locale makes the field redraw its text, and that must not reach
        // the binding as if the user had edited the date.
        EXPECT_TRUE(owner.writes.isEmpty());
    }

} // namespace
} // namespace vx
