#pragma once
// The undo of the editors' writes as the window offers it: the history of this run, filled by
// the panels' operationWritten, and the undo that the notice's button and Ctrl+Alt+Z run. The
// window shows what it says; the panel of the operation reads afresh and takes the caption.

#include "undo/UndoHistory.h"

#include <QObject>
#include <QString>

namespace mdlvr {
class GameLink;
}

namespace velmor {

class AttributePanel;
class Holds;
class ItemPanel;
class TeamPanel;

namespace undotexts {
inline const QString UndoButton = QStringLiteral("撤销");
// Short enough for one row beside its two buttons: it follows every save.
inline const QString Offered = QStringLiteral("已写入游戏，可撤销 (Ctrl+Alt+Z)");
inline const QString NoUndo =
    QStringLiteral("已写入游戏，但这次修改不能撤销：写入之前没能读出游戏里原来的数值。");
inline const QString UndoneNotice =
    QStringLiteral("已撤销：游戏里的数值已改回这次修改之前的样子。");
inline const QString NothingToUndo = QStringLiteral("没有可以撤销的修改。");
inline const QString OtherGame =
    QStringLiteral("游戏在修改之后重新启动过：撤销不会写入新启动的游戏，以前的修改都不能再撤销。");
// The fields left, and why, one line for each reason.
QString LeftFields(const UndoHistory::Outcome& outcome);
} // namespace undotexts

class UndoControl : public QObject {
    Q_OBJECT
public:
    UndoControl(mdlvr::GameLink& link, Holds& holds, QObject* parent = nullptr);

    const UndoHistory& history() const { return history_; }

    // The editors whose operations it keeps and whose panel takes an undo's caption (each
    // reads afresh first).
    void connectPanels(AttributePanel* attributes, ItemPanel* items, TeamPanel* team);

public slots:
    // An editor's operation wrote into the game.
    void keep(const velmor::WriteJournal& journal);
    // Takes back the newest operation not yet undone.
    void undo();
    // The game the history was made for has ended: nothing of it can be undone any more.
    void forget();

signals:
    // Whether there is an operation to undo now.
    void availableChanged(bool available);
    // The undo of an operation of panel `panel` (its name: "属性修改", "物品修改", "队伍修改"):
    // the caption it takes.
    void undone(const QString& panel, const QString& caption);
    void noticeRequested(const QString& text);

private:
    mdlvr::GameLink& link_;
    Holds& holds_;
    UndoHistory history_;
};

} // namespace velmor
