#include "UndoControl.h"

#include "attributes/AttributePanel.h"
#include "attributes/Holds.h"
#include "data/StatusCaptions.h"
#include "items/ItemPanel.h"
#include "team/TeamPanel.h"

#include <QStringList>

namespace velmor {

namespace {

QString Names(const std::vector<std::string>& labels) {
    QStringList names;
    for (const std::string& label : labels) {
        const QString name = QString::fromStdString(label);
        if (!names.contains(name))
            names << name;
    }
    return names.join(QStringLiteral("、"));
}

} // namespace

QString undotexts::LeftFields(const UndoHistory::Outcome& outcome) {
    QStringList lines;
    if (!outcome.changedByGame.empty())
        lines << QStringLiteral("游戏在修改之后又改动了，没有撤销：") +
                     Names(outcome.changedByGame);
    if (!outcome.refused.empty())
        lines << QStringLiteral("游戏不允许改回，没有撤销：") + Names(outcome.refused);
    return lines.join(u'\n');
}

UndoControl::UndoControl(mdlvr::GameLink& link, Holds& holds, QObject* parent)
    : QObject(parent), link_(link), holds_(holds) {}

void UndoControl::connectPanels(AttributePanel* attributes, ItemPanel* items, TeamPanel* team) {
    connect(attributes, &AttributePanel::operationWritten, this, &UndoControl::keep);
    connect(items, &ItemPanel::operationWritten, this, &UndoControl::keep);
    connect(team, &TeamPanel::operationWritten, this, &UndoControl::keep);
    connect(this, &UndoControl::undone, this,
            [attributes, items, team](const QString& panel, const QString& caption) {
                if (panel == captions::AttributePanel)
                    attributes->showUndone(caption);
                else if (panel == captions::ItemPanel)
                    items->showUndone(caption);
                else if (panel == captions::TeamPanel)
                    team->showUndone(caption);
            });
}

void UndoControl::keep(const WriteJournal& journal) {
    if (!journal.anyWritten() && !journal.preReadFailed())
        return;
    if (journal.preReadFailed()) {
        // The game may have taken the writes all the same: the player is told there is no way
        // back for this one (earlier operations keep theirs).
        emit noticeRequested(undotexts::NoUndo);
        return;
    }
    const bool before = !history_.empty();
    history_.Keep(journal);
    if (!before)
        emit availableChanged(true);
    emit noticeRequested(undotexts::Offered);
}

void UndoControl::forget() {
    if (history_.empty())
        return;
    history_.Forget();
    emit availableChanged(false);
}

void UndoControl::undo() {
    using Kind = UndoHistory::Outcome::Kind;
    const QString newest =
        history_.empty() ? QString() : QString::fromStdString(history_.operations().back().name);
    const UndoHistory::Outcome out = history_.UndoNewest(link_);
    const QString panel = QString::fromStdString(out.operation);
    const int left = static_cast<int>(out.changedByGame.size() + out.refused.size());
    switch (out.kind) {
    case Kind::NothingToUndo:
        emit noticeRequested(undotexts::NothingToUndo);
        return;
    case Kind::NotReached:
        // The operation stays in the history: the next undo tries it again.
        emit undone(newest, captions::UndoFailed(newest));
        return;
    case Kind::Refused:
        // Nothing written: the operation and its hold stay, and the next undo tries again.
        emit undone(panel, captions::UndoFailed(panel));
        emit noticeRequested(undotexts::LeftFields(out));
        return;
    case Kind::OtherGame:
        emit undone(panel, captions::NotUndoneOtherGame(panel));
        emit noticeRequested(undotexts::OtherGame);
        break;
    case Kind::Undone:
    case Kind::PartlyUndone:
    case Kind::NoneUndone:
        // The hold the save gave its values to holds the ones it had before; one the save
        // started ends, and its fields are the game's again (never written back).
        if (out.hold.row >= 0)
            holds_.TakeBack(out.hold.row, out.hold.ranBefore, out.hold.before, out.hold.stored);
        emit undone(panel, out.kind == Kind::Undone         ? captions::Undone(panel)
                           : out.kind == Kind::PartlyUndone ? captions::PartlyUndone(panel, left)
                                                            : captions::NotUndone(panel));
        // The offer shown before is answered either way.
        emit noticeRequested(left > 0 ? undotexts::LeftFields(out) : undotexts::UndoneNotice);
        break;
    }
    if (history_.empty())
        emit availableChanged(false);
}

} // namespace velmor
