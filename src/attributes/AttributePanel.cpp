#include "AttributePanel.h"

#include "Holds.h"
#include "ui/Look.h"
#include "ui/Pictures.h"
#include "data/NumberText.h"
#include "data/StatusCaptions.h"
#include "ui/TypedLengthEdit.h"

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

// A box: its object name, how many characters can be typed, its place in twips, its points.
struct BoxSpec {
    const char* name;
    int maxTyped, left, top, width, height;
    double points = 10.5;
};

// The held boxes, in HeldValues column order 1..13.
constexpr std::array<BoxSpec, 13> HeldBoxSpecs{{
    {"txtsxsm1", 4, 720, 1440, 615, 270},  {"txtsxsm2", 4, 1320, 1440, 615, 270},
    {"txtsxnl1", 4, 720, 1800, 615, 270},  {"txtsxnl2", 4, 1320, 1800, 615, 270},
    {"txtsxgj", 4, 720, 2160, 615, 270},   {"txtsxfy", 4, 720, 2520, 615, 270},
    {"txtsxmz", 4, 720, 2880, 615, 270},   {"txtsxsb", 4, 720, 3240, 615, 270},
    {"txtsxsd", 3, 2640, 1440, 615, 270},  {"txtsxxy", 3, 2640, 1800, 615, 270},
    {"txtsxyd", 3, 2640, 2160, 615, 255},  {"txtsxwx", 3, 2640, 2520, 615, 270},
    {"txtsxjn", 4, 1680, 3240, 975, 255},
}};
// The direct boxes, in writing order; the money's box is larger and in a larger face.
constexpr std::array<BoxSpec, 7> DirectBoxSpecs{{
    {"txtsxjq", 5, 3480, 3210, 1185, 315, 12}, {"txtsxzh", 4, 3960, 1080, 615, 270},
    {"txtsxrd", 4, 3960, 1440, 615, 270},      {"txtsxyq", 4, 3960, 1800, 615, 270},
    {"txtsxys", 4, 3960, 2160, 615, 270},      {"txtsxlh", 4, 3960, 2520, 615, 270},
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
    {120, 1440, 570},  {120, 1800, 570},  {120, 2160, 570},  {120, 2520, 570},
    {120, 2880, 570},  {120, 3240, 570},  {2040, 1440, 570}, {2040, 1800, 570},
    {2040, 2160, 570}, {2040, 2520, 570}, {1680, 3000, 690}, {3360, 1080, 570},
    {3360, 1440, 570}, {3360, 1800, 570}, {3360, 2160, 570}, {3360, 2520, 570},
    {3360, 2880, 570}, {2880, 3240, 570},
}};

// What the presets put into the held boxes, then into the direct boxes.
constexpr std::array<const char*, 13> HeldPresets{
    "9999", "9999", "9999", "9999", "9999", "9999", "9999", "9999", "250", "250", "100", "250",
    "99999"};
constexpr std::array<const char*, 7> DirectPresets{
    "30000", "999", "999", "999", "999", "9999", "9999"};

TypedLengthEdit* MakeBox(QWidget* parent, const BoxSpec& spec, bool held) {
    auto* e = new TypedLengthEdit(spec.maxTyped, parent);
    e->setObjectName(QLatin1String(spec.name));
    e->setAlignment(Qt::AlignCenter);
    e->setFont(look::SongFont(spec.points, true));
    QPalette p = e->palette();
    p.setColor(QPalette::Text, BoxInk);
    p.setColor(QPalette::Base, held ? HeldGround : DirectGround);
    e->setPalette(p);
    Place(e, spec.left, spec.top, spec.width, spec.height);
    return e;
}

} // namespace

AttributePanel::AttributePanel(mdlvr::GameLink& link, Holds& holds, QWidget* parent)
    : EditorFrame(QStringLiteral("faesx"), captions::AttributePanel, parent), record_(link),
      holds_(holds) {
    buildControls();
    connectHandlers();
}

QPushButton* AttributePanel::pictureButton(const char* name, const QIcon& picture, int left,
                                           int top, int width, int height) {
    auto* b = new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    b->setIcon(picture);
    b->setIconSize(picture.availableSizes().value(0));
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
        personButtons_[r] = pictureButton(b.name, pictures::PersonIcon(static_cast<int>(r)),
                                          b.left, b.top, 855, 375);
    }
    const QIcon save(pictures::SaveButton());
    for (std::size_t r = 0; r < SaveButtons.size(); ++r) {
        const RowButton& b = SaveButtons[r];
        saveButtons_[r] = pictureButton(b.name, save, b.left, b.top, 735, 375);
    }
    cmdsxqn_ = pictureButton("cmdsxqn", QIcon(pictures::PresetButton()), 3840, 615, 735, 375);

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

    for (std::size_t j = 0; j < HeldBoxSpecs.size(); ++j)
        heldBoxes_[j] = MakeBox(this, HeldBoxSpecs[j], true);
    for (std::size_t k = 0; k < DirectBoxSpecs.size(); ++k)
        directBoxes_[k] = MakeBox(this, DirectBoxSpecs[k], false);

    // The person whose save button is in place, and so whose row a save fills, is drawn
    // pressed; the buttons keep their places and pictures.
    for (QPushButton* b : personButtons_)
        b->setCheckable(true);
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

void AttributePanel::setTeamLink(std::function<void()> readTeamSlots,
                                 std::function<int(int)> selectedEntry) {
    readTeamSlots_ = std::move(readTeamSlots);
    selectedEntry_ = std::move(selectedEntry);
}

void AttributePanel::ReadProtagonistAttributes() {
    // Only cmdsxzj ever has the cancel role, so there is no role to move here.
    // A failing read leaves the panel as it was rather than showing a 0 the game never held.
    const auto read = record_.ReadProtagonist();
    if (!read)
        return;
    for (std::size_t j = 0; j < read->held.size(); ++j)
        heldBoxes_[j]->setText(QString::number(read->held[j]));
    for (std::size_t k = 0; k < read->direct.size(); ++k)
        directBoxes_[k]->setText(QString::number(read->direct[k]));
}

void AttributePanel::ReadMemberAttributes(int slot) {
    // No attach of its own: the team read-back just before used the latest one.
    const auto held = record_.ReadMember(slot);
    if (!held)
        return;
    for (std::size_t j = 0; j < held->size(); ++j)
        heldBoxes_[j]->setText(QString::number((*held)[j]));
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
    if (readTeamSlots_)
        readTeamSlots_();
    const int entry = selectedEntry_ ? selectedEntry_(slot) : -1;
    if (entry > 0)
        putInPlace(slot);
    ReadMemberAttributes(slot);
}

void AttributePanel::cmdsxbc_Click() { save(0); }

void AttributePanel::save(int row) {
    if (!record_.Attach()) {
        setTitle(captions::AttributeSaveFailed);
        return;
    }
    Holds::RowValues held{};
    for (std::size_t j = 0; j < held.size(); ++j)
        held[j] = HeldNumber(heldBoxes_[j]->text().toStdString());
    holds_.Hold(row, held);

    // A box with no number at its start writes nothing: an empty box must not zero a field.
    std::array<std::optional<std::int32_t>, CharacterRecord::DirectFields> direct{};
    for (std::size_t k = 0; k < direct.size(); ++k)
        direct[k] = LeadingNumber(directBoxes_[k]->text().toStdString());
    const bool written = record_.WriteDirect(direct);
    setTitle(written ? captions::AttributeSaveOk : captions::AttributeSaveFailed);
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
        const auto r = static_cast<std::size_t>(row);
        const int seconds = holds_.secondsLeft(row);
        if (seconds > 0) {
            // The count goes down when the time left crosses a whole second.
            const int ms = (std::max(holds_.stop(row)->remainingTime(), 1) - 1) % 1000 + 2;
            nextChangeMs = nextChangeMs == 0 ? ms : std::min(nextChangeMs, ms);
        }
        if (seconds == badgeShown_[r])
            continue;
        badgeShown_[r] = seconds;
        QPushButton* b = personButtons_[r];
        b->setIcon(pictures::PersonIcon(row, seconds));
        b->setProperty("holdSecondsLeft", seconds);
    }
    if (nextChangeMs > 0 && isVisible())
        badgeCountdown_->start(nextChangeMs);
    else
        badgeCountdown_->stop();
}

void AttributePanel::showEvent(QShowEvent* event) {
    EditorFrame::showEvent(event);
    updateHoldBadges();
}

void AttributePanel::hideEvent(QHideEvent* event) {
    EditorFrame::hideEvent(event);
    badgeCountdown_->stop();
}

} // namespace velmor
