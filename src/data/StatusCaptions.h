#pragma once
// The editors' frame captions: the panel name, "┃" and the outcome of the last operation.

#include <QString>

namespace velmor::captions {

inline const QString ItemPanel = QStringLiteral("物品修改");
inline const QString AttributePanel = QStringLiteral("属性修改");
inline const QString TeamPanel = QStringLiteral("队伍修改");

inline const QString ItemAddOk = QStringLiteral("物品修改┃增加成功");
inline const QString ItemAddFailed = QStringLiteral("物品修改┃增加失败,请检查游戏是否运行！");
inline const QString ItemChangeOk = QStringLiteral("物品修改┃修改成功");
inline const QString ItemChangeFailed = QStringLiteral("物品修改┃修改失败,请检查游戏是否运行！");
// An add or change that did not reach the game for a cause other than the game: what to fix.
inline const QString ItemAddNoItem = QStringLiteral("物品修改┃增加失败,请先选择物品！");
inline const QString ItemAddNoQuantity = QStringLiteral("物品修改┃增加失败,请填写数量！");
inline const QString ItemAddQuantityNotNumber =
    QStringLiteral("物品修改┃增加失败,请用数字填写数量！");
inline const QString ItemAddQuantityOutOfRange =
    QStringLiteral("物品修改┃增加失败,数量须在0～255之间！");
inline const QString ItemAddFull = QStringLiteral("物品修改┃增加失败,包裹已满！");
inline const QString ItemChangeNoRow = QStringLiteral("物品修改┃修改失败,请先选择包裹里的物品！");
inline const QString ItemChangeNoQuantity = QStringLiteral("物品修改┃修改失败,请填写数量！");
inline const QString ItemChangeQuantityNotNumber =
    QStringLiteral("物品修改┃修改失败,请用数字填写数量！");
inline const QString ItemChangeQuantityOutOfRange =
    QStringLiteral("物品修改┃修改失败,数量须在0～255之间！");
inline const QString AttributeSaveOk = QStringLiteral("属性修改┃修改成功");
inline const QString AttributeSaveFailed = QStringLiteral("属性修改┃修改失败,请检查游戏是否运行！");
// The game was reached, but `notWritten` filled boxes were not taken (a notice names them).
inline QString AttributeSaveNotAllWritten(int notWritten) {
    return QStringLiteral("属性修改┃修改成功,%1项未写入").arg(notWritten);
}
// The game was reached, but no box held a value to store or write.
inline const QString AttributeSaveNothingWritten =
    QStringLiteral("属性修改┃修改失败,没有可写入的数值！");
inline const QString TeamSaveOk = QStringLiteral("队伍修改┃增加成功");
inline const QString TeamSaveFailed = QStringLiteral("队伍修改┃修改失败,请检查游戏是否运行！");
// No member list was read from the game or chosen yet: there is no team to write.
inline const QString TeamSaveNotRead = QStringLiteral("队伍修改┃修改失败,请先读取队伍！");

// An undo of the panel's last operation (`panel` is the panel's name, as above).
inline QString Undone(const QString& panel) {
    return panel + QStringLiteral("┃已撤销");
}
// Some fields put back; `left` were left as the game has them (a notice names them).
inline QString PartlyUndone(const QString& panel, int left) {
    return panel + QStringLiteral("┃部分撤销,%1项未撤销").arg(left);
}
// Nothing put back: the game had changed every field since, or refused them.
inline QString NotUndone(const QString& panel) {
    return panel + QStringLiteral("┃未撤销,游戏已改动这些数值");
}
// The game was started again since the operation: the new one is left alone.
inline QString NotUndoneOtherGame(const QString& panel) {
    return panel + QStringLiteral("┃未撤销,游戏已重新启动");
}
inline QString UndoFailed(const QString& panel) {
    return panel + QStringLiteral("┃撤销失败,请检查游戏是否运行！");
}

} // namespace velmor::captions
