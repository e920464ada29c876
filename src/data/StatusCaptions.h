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
inline const QString AttributeSaveOk = QStringLiteral("属性修改┃修改成功");
inline const QString AttributeSaveFailed = QStringLiteral("属性修改┃修改失败,请检查游戏是否运行！");
inline const QString TeamSaveOk = QStringLiteral("队伍修改┃增加成功");
inline const QString TeamSaveFailed = QStringLiteral("队伍修改┃修改失败,请检查游戏是否运行！");

} // namespace velmor::captions
