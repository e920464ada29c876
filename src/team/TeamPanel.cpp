#include "TeamPanel.h"

#include "MemberList.h"
#include "data/CharacterCatalogue.h"
#include "data/NumberText.h"
#include "data/StatusCaptions.h"
#include "ui/Look.h"
#include "ui/Pictures.h"
#include "undo/WriteJournal.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

namespace velmor {

using look::Place;

namespace {

const QString EmptyText = QStringLiteral("空");
const QString UnsetCode = QStringLiteral("255");
const QString LabelCaptions[TeamPanel::Slots] = {
    QStringLiteral("队员一:"), QStringLiteral("队员二:"), QStringLiteral("队员三:"),
    QStringLiteral("队员四:"), QStringLiteral("队员五:")};

// Row N of the panel lies 600 twips below row N-1.
constexpr int RowTw(int slot) {
    return 600 * (slot - 1);
}

} // namespace

TeamPanel::TeamPanel(mdlvr::GameLink& link, QWidget* parent)
    : EditorFrame(QStringLiteral("faedw"), captions::TeamPanel, parent), link_(link), slots_(link) {
    const QStringList names = CharacterCatalogue::Names();

    for (int n = 1; n <= Slots; ++n) {
        auto* label = new QLabel(LabelCaptions[n - 1], this);
        label->setObjectName(QStringLiteral("Label%1").arg(n + 2));
        label->setFont(look::SongFont(15, true));
        label->setStyleSheet(
            QStringLiteral("color: %1; background: %2;")
                .arg(look::Css(look::colours::LightGrey), look::Css(look::colours::Black)));
        Place(label, 120, 360 + RowTw(n), 1110, 300);
        labels_[n - 1] = label;

        // The code boxes are never shown; they carry the chosen bytes to the save.
        for (int half = 0; half < 2; ++half) {
            auto* box = new QLineEdit(UnsetCode, this);
            box->setObjectName(QStringLiteral("txtdwdm%1").arg(2 * n - 1 + half));
            box->setReadOnly(true);
            Place(box, half == 0 ? 1200 : 1800, 120 + RowTw(n), 615, 270);
            box->hide();
            codeBoxes_[2 * n - 2 + half] = box;
        }

        auto* list = new MemberList(this);
        list->setObjectName(QStringLiteral("Combo%1").arg(n));
        list->setFont(look::SongFont(10.5, true));
        QPalette p = list->palette();
        // A disabled list keeps its ground and greys only its text.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::Base, look::colours::PaleGreen);
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::Text, look::colours::Blue);
            p.setColor(group, QPalette::ButtonText, look::colours::Blue);
        }
        list->setPalette(p);
        // The drop-down shows the entries in the list's colours too. The text part is given the
        // font outright: under the frame's style sheet it would fall back to the default face.
        list->view()->setStyleSheet(
            QStringLiteral("QAbstractItemView { background-color: %1; color: %2; }")
                .arg(look::Css(look::colours::PaleGreen), look::Css(look::colours::Blue)));
        list->lineEdit()->setFont(list->font());
        list->addItems(names);
        // Start with no entry selected and the empty entry's name in the text part.
        list->setCurrentIndex(-1);
        list->setEditText(EmptyText);
        list->setEnabled(n == 1);
        Place(list, 1200, 360 + RowTw(n), 2055, 330);
        lists_[n - 1] = list;
    }

    cmddwbc = new QPushButton(this);
    cmddwbc->setObjectName(QStringLiteral("cmddwbc"));
    cmddwbc->setIcon(pictures::SaveButton());
    cmddwbc->setIconSize(QSize(65, 31));
    cmddwbc->setToolTip(QStringLiteral("保存"));
    Place(cmddwbc, 3720, 2640, 855, 495);

    connect(lists_[0], &MemberList::chosen, this, &TeamPanel::Combo1_Click);
    connect(lists_[1], &MemberList::chosen, this, &TeamPanel::Combo2_Click);
    connect(lists_[2], &MemberList::chosen, this, &TeamPanel::Combo3_Click);
    connect(lists_[3], &MemberList::chosen, this, &TeamPanel::Combo4_Click);
    connect(lists_[4], &MemberList::chosen, this, &TeamPanel::Combo5_Click);
    connect(cmddwbc, &QPushButton::clicked, this, &TeamPanel::cmddwbc_Click);
}

void TeamPanel::Combo1_Click() {
    selectionHandling(1);
}
void TeamPanel::Combo2_Click() {
    selectionHandling(2);
}
void TeamPanel::Combo3_Click() {
    selectionHandling(3);
}
void TeamPanel::Combo4_Click() {
    selectionHandling(4);
}
void TeamPanel::Combo5_Click() {
    selectionHandling(5);
}

int TeamPanel::selectedEntry(int slot) const {
    if (slot < 1 || slot > Slots)
        return -1;
    return lists_[slot - 1]->currentIndex();
}

void TeamPanel::selectionHandling(int slot) {
    const int index = selectedEntry(slot);
    if (const auto bytes = CharacterCatalogue::Forward(index)) {
        codeBox(2 * slot - 1)->setText(QString::number(bytes->low));
        codeBox(2 * slot)->setText(QString::number(bytes->high));
    }

    if (selectedEntry(slot) > CharacterCatalogue::EmptyEntry) {
        if (slot < Slots)
            list(slot + 1)->setEnabled(true);
        return;
    }

    // Empty (or nothing): the later slots cannot hold anyone either.
    for (int later = slot + 1; later <= Slots; ++later) {
        list(later)->setEnabled(false);
        assignEntry(later, CharacterCatalogue::EmptyEntry);
    }
    emit memberHoldsStopped(slot);
}

void TeamPanel::assignEntry(int slot, int index) {
    MemberList* l = list(slot);
    const bool changed = l->currentIndex() != index;
    // Selecting even the entry already selected puts its name back over any typed text.
    l->setCurrentIndex(index);
    // Unchanged, the code boxes and the next list's flag already agree with this entry.
    if (changed)
        selectionHandling(slot);
}

void TeamPanel::ReadTeamSlots() {
    // Every slot is read before any list changes: the handling of one list resets later ones.
    const auto lowBytes = slots_.ReadLowBytes();
    for (int n = 1; n <= Slots; ++n) {
        if (const auto entry = CharacterCatalogue::Backward(lowBytes[n - 1]))
            assignEntry(n, *entry);
    }
}

void TeamPanel::cmddwbc_Click() {
    // A list with nothing selected was never read from the game nor chosen: its code boxes
    // say nothing about the team, so its slot is left as the game has it.
    std::array<bool, Slots> writable{};
    bool any = false;
    for (int n = 1; n <= Slots; ++n) {
        writable[n - 1] = selectedEntry(n) >= 0;
        any = any || writable[n - 1];
    }
    if (!any) {
        // Nothing to write; whether the game is there still comes first, as for every save.
        setTitle(slots_.Attach() ? captions::TeamSaveNotRead : captions::TeamSaveFailed);
        return;
    }
    TeamSlots::Bytes bytes{};
    for (int k = 1; k <= 2 * Slots; ++k)
        if (writable[(k - 1) / 2])
            bytes[static_cast<std::size_t>(k - 1)] = TeamCodeByte(codeBox(k)->text());
    WriteJournal journal(link_, captions::TeamPanel.toStdString());
    setTitle(slots_.Write(bytes, &journal) ? captions::TeamSaveOk : captions::TeamSaveFailed);
    emit operationWritten(journal);
}

void TeamPanel::showUndone(const QString& caption) {
    ReadTeamSlots();
    setTitle(caption);
}

} // namespace velmor
