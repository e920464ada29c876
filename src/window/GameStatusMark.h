#pragma once
// The game's status on the navigation column's placeholder (cmdzw): a coloured mark and a few
// characters, the state in words as its accessible name, the reason as its tooltip. The button
// stays disabled; its text keeps a readable colour all the same.

#include "PlayerNotices.h"

class QPushButton;

namespace velmor {
struct GameStatus;
}

namespace velmor::statusmark {

// Sets the button up once: the mark's size, the text's colour while disabled.
void Prepare(QPushButton* mark);
// Shows `status` on it.
void Show(QPushButton* mark, const GameStatus& status, const notices::RefusalFacts& facts);

} // namespace velmor::statusmark
