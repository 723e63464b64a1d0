#pragma once

#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"
#include "Features/Torrents/Model/TorrentFinderLabel.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace vx {

// The tags popup card of the confirmation panel: one check-box row per colour
// label, "None" first, in the desktop's label order. A click toggles the label
// on the model's draft at once and the popup stays open, so several labels can
// be chosen in a row; "None" clears them all.
//
// The widget is the popup's outer frame: the card (always 222 high, room for
// eight rows) plus a transparent margin of 12 on every side.
class GroupPickerPopupContent : public QWidget {
    Q_OBJECT
public:
    GroupPickerPopupContent(int cardWidth, AddTorrentConfirmationWindowModel* model, QWidget* parent = nullptr);

    int cardWidth() const { return cardWidth_; }
    AddTorrentConfirmationWindowModel* model() const { return model_; }
    void setCardWidth(int cardWidth);
    void setModel(AddTorrentConfirmationWindowModel* model);

    // The desktop's label names and colours; none on Linux desktops, so all
    // eight labels show with their own names. A shorter list hides the labels
    // it does not cover; the rows are read afresh from it.
    void setLabelWorkspace(const TorrentFinderLabelWorkspace& workspace);

    static constexpr int cardHeight = 222;
    QRect cardRect() const;
    QList<QAbstractButton*> rows() const;
    QAbstractButton* rowFor(TorrentFinderLabel label) const;
    bool isSelected(TorrentFinderLabel label) const;
    // The row's name: the desktop's when it has a non-empty one, else ours.
    QString labelName(TorrentFinderLabel label) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Row;
    void rebuildRows();
    void toggle(TorrentFinderLabel label);

    int cardWidth_;
    QPointer<AddTorrentConfirmationWindowModel> model_;
    QMetaObject::Connection draftConnection_;
    TorrentFinderLabelWorkspace workspace_;
    QList<Row*> rows_;
};

} // namespace vx
