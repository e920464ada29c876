#include "AttributePanel.h"

#include "Holds.h"
#include "PersonButton.h"
#include "TeamSelection.h"
#include "data/NumberText.h"
#include "data/StatusCaptions.h"
#include "ui/Look.h"
#include "ui/Pictures.h"
#include "ui/TypedLengthEdit.h"
#include "undo/WriteJournal.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

namespace velmor {

using look::Place;
using look::Tw;

namespace {

const QColor LabelInk(245, 0, 0);
const QColor BoxInk(0, 0, 255);
const QColor HeldGround(192, 255, 192);
const QColor DirectGround(192, 255, 255);
// The text of a box the last save did not take.
const QColor NotTakenInk(220, 0, 0);
const char* const NotTakenProperty = "notTaken";

// A box: its object name, how many characters can be typed, its place in twips, its points.
struct BoxLayout {
    const char* name;
    int maxTyped, left, top, width, height;
    double points = 10.5;
};

// The held boxes, in HeldValues column order 1..13.
constexpr std::array<BoxLayout, 13> HeldBoxLayouts{{
    {"txtsxsm1", 4, 720, 1440, 615, 270},
    {"txtsxsm2", 4, 1320, 1440, 615, 270},
    {"txtsxnl1", 4, 720, 1800, 615, 270},
    {"txtsxnl2", 4, 1320, 1800, 615, 270},
    {"txtsxgj", 4, 720, 2160, 615, 270},
    {"txtsxfy", 4, 720, 2520, 615, 270},
    {"txtsxmz", 4, 720, 2880, 615, 270},
    {"txtsxsb", 4, 720, 3240, 615, 270},
    {"txtsxsd", 3, 2640, 1440, 615, 270},
    {"txtsxxy", 3, 2640, 1800, 615, 270},
    {"txtsxyd", 3, 2640, 2160, 615, 255},
    {"txtsxwx", 3, 2640, 2520, 615, 270},
    {"txtsxjn", 4, 1680, 3240, 975, 255},
}};
// The direct boxes, in writing order; the money's box is larger and in a larger face.
constexpr std::array<BoxLayout, 7> DirectBoxLayouts{{
    {"txtsxjq", 5, 3480, 3210, 1185, 315, 12},
    {"txtsxzh", 4, 3960, 1080, 615, 270},
    {"txtsxrd", 4, 3960, 1440, 615, 270},
    {"txtsxyq", 4, 3960, 1800, 615, 270},
    {"txtsxys", 4, 3960, 2160, 615, 270},
    {"txtsxlh", 4, 3960, 2520, 615, 270},
    {"txtsxsy", 4, 3960, 2880, 615, 270},
}};

// A person or save button of a row: its object name, its place in twips and its handler.
struct RowButton {
    const char* name;
    int left, top;
    void (AttributePanel::*handler)();
};
constexpr std::array<RowButton, 6> PersonButtons{{
    {"cmdsxzj", 1200, 240, &AttributePanel::cmdsxzj_Click},
    {"cmdsxdy1", 2040, 240, &AttributePanel::cmdsxdy1_Click},
    {"cmdsxdy2", 2880, 240, &AttributePanel::cmdsxdy2_Click},
    {"cmdsxdy3", 1200, 600, &AttributePanel::cmdsxdy3_Click},
    {"cmdsxdy4", 2040, 600, &AttributePanel::cmdsxdy4_Click},
    {"cmdsxdy5", 2880, 600, &AttributePanel::cmdsxdy5_Click},
}};
// The protagonist's save button starts in place, the members' parked.
constexpr std::array<RowButton, 6> SaveButtons{{
    {"cmdsxbc", AttributePanel::SaveLeftTw, AttributePanel::SaveTopTw,
     &AttributePanel::cmdsxbc_Click},
    {"cmdsxbc1", AttributePanel::ParkedLeftTw, 240, &AttributePanel::cmdsxbc1_Click},
    {"cmdsxbc2", AttributePanel::ParkedLeftTw, 240, &AttributePanel::cmdsxbc2_Click},
    {"cmdsxbc3", AttributePanel::ParkedLeftTw, 240, &AttributePanel::cmdsxbc3_Click},
    {"cmdsxbc4", AttributePanel::ParkedLeftTw, 240, &AttributePanel::cmdsxbc4_Click},
    {"cmdsxbc5", AttributePanel::ParkedLeftTw, 240, &AttributePanel::cmdsxbc5_Click},
}};

struct LabelPlace {
    int left, top, width;
};
constexpr std::array<LabelPlace, 18> LabelPlaces{{
    {120, 1440, 570},
    {120, 1800, 570},
    {120, 2160, 570},
    {120, 2520, 570},
    {120, 2880, 570},
    {120, 3240, 570},
    {2040, 1440, 570},
    {2040, 1800, 570},
    {2040, 2160, 570},
    {2040, 2520, 570},
    {1680, 3000, 690},
    {3360, 1080, 570},
    {3360, 1440, 570},
    {3360, 1800, 570},
    {3360, 2160, 570},
    {3360, 2520, 570},
    {3360, 2880, 570},
    {2880, 3240, 570},
}};

// What the presets put into the held boxes, then into the direct boxes. Skills takes the
// largest value a hold writes as it stands (a held value is 16 bits).
constexpr std::array<const char*, 13> HeldPresets{"9999", "9999", "9999", "9999", "9999",
                                                  "9999", "9999", "9999", "250",  "250",
                                                  "100",  "250",  "32767"};
constexpr std::array<const char*, 7> DirectPresets{"30000", "999",  "999", "999",
                                                   "999",   "9999", "9999"};

TypedLengthEdit* MakeBox(QWidget* parent, const BoxLayout& box, bool held) {
    auto* e = new TypedLengthEdit(box.maxTyped, parent);
    e->setObjectName(QLatin1String(box.name));
    e->setAlignment(Qt::AlignCenter);
    e->setFont(look::SongFont(box.points, true));
    QPalette p = e->palette();
    p.setColor(QPalette::Text, BoxInk);
    p.setColor(QPalette::Base, held ? HeldGround : DirectGround);
    e->setPalette(p);
    Place(e, box.left, box.top, box.width, box.height);
    return e;
}

void SetNotTaken(QLineEdit* box, bool notTaken, const QString& why = QString()) {
    if (!notTaken && !box->property(NotTakenProperty).toBool())
        return;
    box->setProperty(NotTakenProperty, notTaken);
    QPalette p = box->palette();
    p.setColor(QPalette::Text, notTaken ? NotTakenInk : BoxInk);
    box->setPalette(p);
    box->setToolTip(why);
}

} // namespace

AttributePanel::AttributePanel(mdlvr::GameLink& link, Holds& holds, QWidget* parent)
    : EditorFrame(QStringLiteral("faesx"), captions::AttributePanel, parent), link_(link),
      protagonist_(link), member_(link), party_(link), holds_(holds) {
    buildControls();
    connectHandlers();
}

QPushButton* AttributePanel::pictureButton(QPushButton* b, const char* name, int left, int top,
                                           int width, int height) {
    b->setObjectName(QLatin1String(name));
    if (b->iconSize() != b->icon().availableSizes().value(0))
        b->setIconSize(b->icon().availableSizes().value(0));
    Place(b, left, top, width, height);
    return b;
}

void AttributePanel::buildControls() {
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(pictures::Portrait());
    Image1->setScaledContents(true);
    Place(Image1, 120, 240, 1050, 1050);

    for (std::size_t r = 0; r < PersonButtons.size(); ++r) {
        const RowButton& b = PersonButtons[r];
        auto* person = new PersonButton(static_cast<int>(r), this);
        pictureButton(person, b.name, b.left, b.top, 855, 375);
        personButtons_[r] = person;
    }
    const QIcon save(pictures::SaveButton());
    auto iconButton = [this](const QIcon& picture) {
        auto* b = new QPushButton(this);
        b->setIcon(picture);
        return b;
    };
    for (std::size_t r = 0; r < SaveButtons.size(); ++r) {
        const RowButton& b = SaveButtons[r];
        saveButtons_[r] = pictureButton(iconButton(save), b.name, b.left, b.top, 735, 375);
    }
    cmdsxqn_ =
        pictureButton(iconButton(QIcon(pictures::PresetButton())), "cmdsxqn", 3840, 615, 735, 375);

    for (std::size_t i = 0; i < Label2.size(); ++i) {
        auto* l = new QLabel(QString::fromUtf8(AttributeLabelTexts[i]), this);
        l->setObjectName(QStringLiteral("Label2_%1").arg(i));
        l->setFont(look::SongFont(10.5, true));
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, LabelInk);
        p.setColor(QPalette::Window, Qt::black);
        l->setPalette(p);
        Place(l, LabelPlaces[i].left, LabelPlaces[i].top, LabelPlaces[i].width, 210);
        Label2[i] = l;
    }

    for (std::size_t j = 0; j < HeldBoxLayouts.size(); ++j)
        heldBoxes_[j] = MakeBox(this, HeldBoxLayouts[j], true);
    for (std::size_t k = 0; k < DirectBoxLayouts.size(); ++k)
        directBoxes_[k] = MakeBox(this, DirectBoxLayouts[k], false);
    // A box the last save did not take stays red until its text changes (typed, read, preset).
    for (auto* box : heldBoxes_)
        connect(box, &QLineEdit::textChanged, box, [box] { SetNotTaken(box, false); });
    for (auto* box : directBoxes_)
        connect(box, &QLineEdit::textChanged, box, [box] { SetNotTaken(box, false); });

    // The person whose save button is in place, and so whose row a save fills, is drawn
    // pressed (person buttons are checkable); the buttons keep their places and pictures.
    showChosenPerson();

    cancelShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelShortcut->setObjectName(QStringLiteral("cancelShortcut"));
    cancelShortcut->setContext(Qt::WindowShortcut);
}

void AttributePanel::connectHandlers() {
    for (std::size_t r = 0; r < personButtons_.size(); ++r) {
        connect(personButtons_[r], &QPushButton::clicked, this, PersonButtons[r].handler);
        // After the button's own handler: a click checks the button it pressed, but a member
        // whose slot is empty is not chosen, so the pressed one is set from the save place.
        connect(personButtons_[r], &QPushButton::clicked, this, &AttributePanel::showChosenPerson);
    }
    for (std::size_t r = 0; r < saveButtons_.size(); ++r)
        connect(saveButtons_[r], &QPushButton::clicked, this, SaveButtons[r].handler);
    connect(cmdsxqn_, &QPushButton::clicked, this, &AttributePanel::cmdsxqn_Click);
    connect(cancelShortcut, &QShortcut::activated, personButtons_[0], &QPushButton::click);
    badgeCountdown_ = new QTimer(this);
    badgeCountdown_->setSingleShot(true);
    badgeCountdown_->setTimerType(Qt::PreciseTimer);
    connect(badgeCountdown_, &QTimer::timeout, this, &AttributePanel::updateHoldBadges);
    connect(&holds_, &Holds::holdChanged, this, &AttributePanel::updateHoldBadges);
    putInPlace(0);
}

void AttributePanel::ReadProtagonistAttributes() {
    // Only cmdsxzj ever has the cancel role, so there is no role to move here.
    // A failing read leaves the panel as it was rather than showing a 0 the game never held.
    const auto shown = protagonist_.ReadShown();
    if (!shown)
        return;
    const auto party = party_.Read();
    if (!party)
        return;
    for (std::size_t j = 0; j < shown->size(); ++j) {
        heldBoxes_[j]->setText(QString::number((*shown)[j]));
        SetNotTaken(heldBoxes_[j], false);
    }
    for (std::size_t k = 0; k < party->size(); ++k) {
        directBoxes_[k]->setText(QString::number((*party)[k]));
        SetNotTaken(directBoxes_[k], false);
    }
}

void AttributePanel::ReadMemberAttributes(int slot) {
    showMemberRecord(slot);
}

bool AttributePanel::showMemberRecord(int slot) {
    // No attach of its own: the team read-back just before used the latest one.
    const auto shown = member_.Read(slot);
    if (!shown)
        return false;
    for (std::size_t j = 0; j < shown->size(); ++j) {
        heldBoxes_[j]->setText(QString::number((*shown)[j]));
        SetNotTaken(heldBoxes_[j], false);
    }
    return true;
}

bool AttributePanel::notTaken(const QLineEdit* box) {
    return box->property(NotTakenProperty).toBool();
}

void AttributePanel::putInPlace(int row) {
    QPushButton* chosen = saveButtons_[static_cast<std::size_t>(row)];
    chosen->move(Tw(SaveLeftTw), Tw(SaveTopTw));
    chosen->setFocusPolicy(Qt::StrongFocus);
    // A parked button is out of sight, so it must not be reachable by Tab and Space either.
    for (QPushButton* b : saveButtons_) {
        if (b != chosen) {
            b->move(Tw(ParkedLeftTw), b->y());
            b->setFocusPolicy(Qt::NoFocus);
        }
    }
    showChosenPerson();
}

int AttributePanel::chosenPerson() const {
    for (std::size_t r = 0; r < saveButtons_.size(); ++r)
        if (saveButtons_[r]->x() == Tw(SaveLeftTw))
            return static_cast<int>(r);
    return 0;
}

void AttributePanel::showChosenPerson() {
    const int chosen = chosenPerson();
    for (std::size_t r = 0; r < personButtons_.size(); ++r)
        personButtons_[r]->setChecked(static_cast<int>(r) == chosen);
}

void AttributePanel::cmdsxzj_Click() {
    putInPlace(0);
    ReadProtagonistAttributes();
}

void AttributePanel::showMember(int slot) {
    if (team_)
        team_->ReadTeamSlots();
    const int entry = team_ ? team_->selectedEntry(slot) : -1;
    if (entry > 0)
        putInPlace(slot);
    showEmptySlots();
    // An empty slot moves nothing and shows no record; the player is told why. (A list on the
    // empty entry while the slot holds an id no entry names still shows that id's record.)
    if (!showMemberRecord(slot) && entry == 0)
        emit noticeRequested(attributetexts::EmptySlotNotice(slot));
}

void AttributePanel::showEmptySlots() {
    for (int slot = 1; slot < static_cast<int>(personButtons_.size()); ++slot) {
        // Only a list read (or chosen) as the empty entry says so; one never read says nothing.
        const bool empty = team_ && team_->selectedEntry(slot) == 0;
        PersonButton* b = personButtons_[static_cast<std::size_t>(slot)];
        b->setSlotEmpty(empty);
        b->setToolTip(empty ? attributetexts::EmptySlotTip : QString());
    }
}

void AttributePanel::cmdsxbc_Click() {
    save(0);
}

void AttributePanel::save(int row) {
    if (!party_.Attach()) {
        setTitle(captions::AttributeSaveFailed);
        return;
    }
    // Each box is decided on its own: taken (stored for the hold, or written), left alone when
    // empty, or not taken, and then marked and named in the notice with the reason.
    using attributetexts::NotTakenLine;
    QStringList notTakenLines;
    int taken = 0;
    auto refuse = [&](QLineEdit* box, const char* name, const QString& why) {
        const QString line = NotTakenLine(name, box->text(), why);
        notTakenLines << line;
        SetNotTaken(box, true, line);
    };

    Holds::RowValues held{};
    for (std::size_t j = 0; j < held.size(); ++j) {
        TypedLengthEdit* box = heldBoxes_[j];
        SetNotTaken(box, false);
        const auto n = HeldBoxNumber(box->text().toStdString());
        if (n.kind == BoxText::Number) {
            held[j] = n.value;
            ++taken;
        } else if (n.kind != BoxText::Empty) {
            refuse(box, attributetexts::HeldBoxNames[j],
                   n.kind == BoxText::OutOfRange ? attributetexts::HeldOutOfRange
                                                 : attributetexts::HeldNotANumber);
        }
    }
    // A field written directly is 16 bits: a number beyond them is refused, never wrapped.
    PartyFields::Writes writes{};
    for (std::size_t k = 0; k < writes.size(); ++k) {
        TypedLengthEdit* box = directBoxes_[k];
        SetNotTaken(box, false);
        const auto n = DirectBoxNumber(box->text().toStdString());
        if (n.kind == BoxText::Number) {
            writes[k] = n.value;
            ++taken;
        } else if (n.kind != BoxText::Empty) {
            refuse(box, attributetexts::DirectBoxNames[k],
                   n.kind == BoxText::OutOfRange ? attributetexts::DirectOutOfRange
                                                 : attributetexts::DirectNotANumber);
        }
    }
    const auto notTakenCount = static_cast<int>(notTakenLines.size());

    // Nothing to store or write: no hold starts (it would hold nothing the player asked for).
    if (taken == 0) {
        setTitle(captions::AttributeSaveNothingWritten);
        if (!notTakenLines.isEmpty())
            emit noticeRequested(notTakenLines.join(u'\n'));
        return;
    }
    WriteJournal journal(link_, captions::AttributePanel.toStdString());
    // What the hold had, for an undo to give back.
    journal.hold.row = row;
    journal.hold.ranBefore = holds_.tick(row)->isActive();
    for (int column = 1; column <= HeldValues::Columns; ++column) {
        journal.hold.before.push_back(holds_.values().Held(row, column));
        journal.hold.stored.push_back(held[static_cast<std::size_t>(column - 1)]);
    }
    holds_.Hold(row, held);
    // A hold already running with nothing to write has just been given values.
    updateHoldBadges();

    const PartyFields::Refused refused = party_.Write(writes, &journal);
    bool gameRefused = false;
    for (std::size_t k = 0; k < refused.size(); ++k) {
        if (refused[k]) {
            refuse(directBoxes_[k], attributetexts::DirectBoxNames[k],
                   attributetexts::DirectRefused);
            gameRefused = true;
        }
    }
    if (gameRefused)
        setTitle(captions::AttributeSaveFailed);
    else if (notTakenCount > 0)
        setTitle(captions::AttributeSaveNotAllWritten(notTakenCount));
    else
        setTitle(captions::AttributeSaveOk);
    // A save that stored a hold but wrote no field directly still has a hold to take back.
    emit operationWritten(journal);
    if (!notTakenLines.isEmpty())
        emit noticeRequested(notTakenLines.join(u'\n'));
}

void AttributePanel::showUndone(const QString& caption) {
    const int row = chosenPerson();
    if (row == 0) {
        ReadProtagonistAttributes();
    } else {
        showMemberRecord(row);
        if (const auto party = party_.Read()) {
            for (std::size_t k = 0; k < party->size(); ++k) {
                directBoxes_[k]->setText(QString::number((*party)[k]));
                SetNotTaken(directBoxes_[k], false);
            }
        }
    }
    setTitle(caption);
}

void AttributePanel::cmdsxqn_Click() {
    for (std::size_t j = 0; j < heldBoxes_.size(); ++j)
        heldBoxes_[j]->setText(QLatin1String(HeldPresets[j]));
    for (std::size_t k = 0; k < directBoxes_.size(); ++k)
        directBoxes_[k]->setText(QLatin1String(DirectPresets[k]));
}

void AttributePanel::updateHoldBadges() {
    int nextChangeMs = 0;
    for (int row = 0; row < Holds::Rows; ++row) {
        // A hold with nothing to write shows no badge: it holds nothing.
        const int seconds = holds_.hasValues(row) ? holds_.secondsLeft(row) : 0;
        if (seconds > 0) {
            // The count goes down when the time left crosses a whole second.
            const int ms = (std::max(holds_.stop(row)->remainingTime(), 1) - 1) % 1000 + 2;
            nextChangeMs = nextChangeMs == 0 ? ms : std::min(nextChangeMs, ms);
        }
        personButtons_[static_cast<std::size_t>(row)]->setHoldSeconds(seconds);
    }
    if (nextChangeMs > 0 && isVisible())
        badgeCountdown_->start(nextChangeMs);
    else
        badgeCountdown_->stop();
}

void AttributePanel::showEvent(QShowEvent* event) {
    EditorFrame::showEvent(event);
    updateHoldBadges();
    showEmptySlots();
}

void AttributePanel::hideEvent(QHideEvent* event) {
    EditorFrame::hideEvent(event);
    badgeCountdown_->stop();
}

} // namespace velmor
