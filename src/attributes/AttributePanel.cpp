#include "AttributePanel.h"

#include "link/GameLink.h"
#include "HoldFields.h"
#include "ui/Look.h"
#include "link/MemoryLayout.h"
#include "ui/Pictures.h"
#include "data/StatusCaptions.h"
#include "TextToNumber.h"
#include "ui/TypedLengthEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

namespace velmor {

using look::Place;
using look::Tw;
using mdlvr::layout::Field;
using mdlvr::layout::RecordField;

namespace {

const QColor LabelInk(245, 0, 0);
const QColor BoxInk(0, 0, 255);
const QColor HeldGround(192, 255, 192);
const QColor DirectGround(192, 255, 255);

// What the protagonist's read puts into the held boxes, in column order 1..13.
constexpr std::array<Field, 13> ProtagonistShownFields{
    Field::LifeCur, Field::LifeMax, Field::PowerCur, Field::PowerMax, Field::Attack,
    Field::Defense, Field::Hit,     Field::Dodge,    Field::Speed,    Field::Luck,
    Field::Move,    Field::Insight, Field::Skills};
// A member's panel shows the second word of each combat pair.
constexpr std::array<Field, 13> MemberShownFields{
    Field::LifeCur, Field::LifeMax, Field::PowerCur, Field::PowerMax, Field::Attack2,
    Field::Defense2, Field::Hit2,   Field::Dodge2,   Field::Speed2,   Field::Luck2,
    Field::Move2,   Field::Insight2, Field::Skills};

// The direct fields, in the order of the direct boxes and of the save's writes. Soul and beast
// essence are always the protagonist's, whoever the panel shows.
constexpr std::array<mdlvr::layout::Address, 7> DirectAddresses{
    mdlvr::layout::Money,       mdlvr::layout::Wisdom,
    mdlvr::layout::Benevolence, mdlvr::layout::Courage,
    mdlvr::layout::Medicine,    RecordField(0, Field::Soul),
    RecordField(0, Field::BeastEssence)};

bool NamesRecord(std::uint32_t id) { return id >= 1 && id <= mdlvr::layout::LastCharacterId; }

AttributePanel::HoldIntervals g_holdIntervals;

void Enable(QTimer* t) {
    // A running timer keeps its schedule: a second save does not push the hold's end back.
    if (!t->isActive())
        t->start();
}

} // namespace

void AttributePanel::setHoldIntervalsForTests(HoldIntervals intervals) {
    g_holdIntervals = intervals;
}

AttributePanel::AttributePanel(mdlvr::GameLink& link, QWidget* parent)
    : EditorFrame(QStringLiteral("faesx"), captions::AttributePanel, parent), link_(link) {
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

TypedLengthEdit* AttributePanel::box(const char* name, int maxTyped, int left, int top,
                                     int width, int height, bool held) {
    auto* e = new TypedLengthEdit(maxTyped, this);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignCenter);
    e->setFont(look::SongFont(10.5, true));
    QPalette p = e->palette();
    p.setColor(QPalette::Text, BoxInk);
    p.setColor(QPalette::Base, held ? HeldGround : DirectGround);
    e->setPalette(p);
    Place(e, left, top, width, height);
    return e;
}

QTimer* AttributePanel::timer(const char* name, int intervalMs) {
    auto* t = new QTimer(this);
    t->setObjectName(QLatin1String(name));
    t->setInterval(intervalMs);
    // A coarse timer may fire a 50 s stop up to 2.5 s late; the hold should end on time.
    t->setTimerType(Qt::PreciseTimer);
    return t;
}

void AttributePanel::buildControls() {
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(pictures::Portrait());
    Image1->setScaledContents(true);
    Place(Image1, 120, 240, 1050, 1050);

    cmdsxzj = pictureButton("cmdsxzj", pictures::PersonIcon(0), 1200, 240, 855, 375);
    cmdsxdy1 = pictureButton("cmdsxdy1", pictures::PersonIcon(1), 2040, 240, 855, 375);
    cmdsxdy2 = pictureButton("cmdsxdy2", pictures::PersonIcon(2), 2880, 240, 855, 375);
    cmdsxdy3 = pictureButton("cmdsxdy3", pictures::PersonIcon(3), 1200, 600, 855, 375);
    cmdsxdy4 = pictureButton("cmdsxdy4", pictures::PersonIcon(4), 2040, 600, 855, 375);
    cmdsxdy5 = pictureButton("cmdsxdy5", pictures::PersonIcon(5), 2880, 600, 855, 375);

    const QIcon save(pictures::SaveButton());
    cmdsxbc = pictureButton("cmdsxbc", save, SaveLeftTw, SaveTopTw, 735, 375);
    cmdsxbc1 = pictureButton("cmdsxbc1", save, ParkedLeftTw, 240, 735, 375);
    cmdsxbc2 = pictureButton("cmdsxbc2", save, ParkedLeftTw, 240, 735, 375);
    cmdsxbc3 = pictureButton("cmdsxbc3", save, ParkedLeftTw, 240, 735, 375);
    cmdsxbc4 = pictureButton("cmdsxbc4", save, ParkedLeftTw, 240, 735, 375);
    cmdsxbc5 = pictureButton("cmdsxbc5", save, ParkedLeftTw, 240, 735, 375);
    cmdsxqn = pictureButton("cmdsxqn", QIcon(pictures::PresetButton()), 3840, 615, 735, 375);
    saveButtons_ = {cmdsxbc, cmdsxbc1, cmdsxbc2, cmdsxbc3, cmdsxbc4, cmdsxbc5};

    struct LabelPlace {
        int left, top, width;
    };
    constexpr std::array<LabelPlace, 18> labelPlaces{{
        {120, 1440, 570},  {120, 1800, 570},  {120, 2160, 570},  {120, 2520, 570},
        {120, 2880, 570},  {120, 3240, 570},  {2040, 1440, 570}, {2040, 1800, 570},
        {2040, 2160, 570}, {2040, 2520, 570}, {1680, 3000, 690}, {3360, 1080, 570},
        {3360, 1440, 570}, {3360, 1800, 570}, {3360, 2160, 570}, {3360, 2520, 570},
        {3360, 2880, 570}, {2880, 3240, 570},
    }};
    for (std::size_t i = 0; i < Label2.size(); ++i) {
        auto* l = new QLabel(QString::fromUtf8(AttributeLabelTexts[i]), this);
        l->setObjectName(QStringLiteral("Label2_%1").arg(i));
        l->setFont(look::SongFont(10.5, true));
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, LabelInk);
        p.setColor(QPalette::Window, Qt::black);
        l->setPalette(p);
        Place(l, labelPlaces[i].left, labelPlaces[i].top, labelPlaces[i].width, 210);
        Label2[i] = l;
    }

    txtsxsm1 = box("txtsxsm1", 4, 720, 1440, 615, 270, true);
    txtsxsm2 = box("txtsxsm2", 4, 1320, 1440, 615, 270, true);
    txtsxnl1 = box("txtsxnl1", 4, 720, 1800, 615, 270, true);
    txtsxnl2 = box("txtsxnl2", 4, 1320, 1800, 615, 270, true);
    txtsxgj = box("txtsxgj", 4, 720, 2160, 615, 270, true);
    txtsxfy = box("txtsxfy", 4, 720, 2520, 615, 270, true);
    txtsxmz = box("txtsxmz", 4, 720, 2880, 615, 270, true);
    txtsxsb = box("txtsxsb", 4, 720, 3240, 615, 270, true);
    txtsxsd = box("txtsxsd", 3, 2640, 1440, 615, 270, true);
    txtsxxy = box("txtsxxy", 3, 2640, 1800, 615, 270, true);
    txtsxyd = box("txtsxyd", 3, 2640, 2160, 615, 255, true);
    txtsxwx = box("txtsxwx", 3, 2640, 2520, 615, 270, true);
    txtsxjn = box("txtsxjn", 4, 1680, 3240, 975, 255, true);
    txtsxjq = box("txtsxjq", 5, 3480, 3210, 1185, 315, false);
    txtsxjq->setFont(look::SongFont(12, true));
    txtsxzh = box("txtsxzh", 4, 3960, 1080, 615, 270, false);
    txtsxrd = box("txtsxrd", 4, 3960, 1440, 615, 270, false);
    txtsxyq = box("txtsxyq", 4, 3960, 1800, 615, 270, false);
    txtsxys = box("txtsxys", 4, 3960, 2160, 615, 270, false);
    txtsxlh = box("txtsxlh", 4, 3960, 2520, 615, 270, false);
    txtsxsy = box("txtsxsy", 4, 3960, 2880, 615, 270, false);
    heldBoxes_ = {txtsxsm1, txtsxsm2, txtsxnl1, txtsxnl2, txtsxgj, txtsxfy, txtsxmz,
                  txtsxsb,  txtsxsd,  txtsxxy,  txtsxyd,  txtsxwx, txtsxjn};
    directBoxes_ = {txtsxjq, txtsxzh, txtsxrd, txtsxyq, txtsxys, txtsxlh, txtsxsy};

    tmrsxzj = timer("tmrsxzj", g_holdIntervals.tickMs);
    tmrsxzj1 = timer("tmrsxzj1", g_holdIntervals.stopMs);
    tmrsxdy1 = timer("tmrsxdy1", g_holdIntervals.tickMs);
    tmrsxdy10 = timer("tmrsxdy10", g_holdIntervals.stopMs);
    tmrsxdy2 = timer("tmrsxdy2", g_holdIntervals.tickMs);
    tmrsxdy20 = timer("tmrsxdy20", g_holdIntervals.stopMs);
    tmrsxdy3 = timer("tmrsxdy3", g_holdIntervals.tickMs);
    tmrsxdy30 = timer("tmrsxdy30", g_holdIntervals.stopMs);
    tmrsxdy4 = timer("tmrsxdy4", g_holdIntervals.tickMs);
    tmrsxdy40 = timer("tmrsxdy40", g_holdIntervals.stopMs);
    tmrsxdy5 = timer("tmrsxdy5", g_holdIntervals.tickMs);
    tmrsxdy50 = timer("tmrsxdy50", g_holdIntervals.stopMs);
    holdTicks_ = {tmrsxzj, tmrsxdy1, tmrsxdy2, tmrsxdy3, tmrsxdy4, tmrsxdy5};
    holdStops_ = {tmrsxzj1, tmrsxdy10, tmrsxdy20, tmrsxdy30, tmrsxdy40, tmrsxdy50};

    personButtons_ = {cmdsxzj, cmdsxdy1, cmdsxdy2, cmdsxdy3, cmdsxdy4, cmdsxdy5};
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
    connect(cmdsxzj, &QPushButton::clicked, this, &AttributePanel::cmdsxzj_Click);
    connect(cmdsxbc, &QPushButton::clicked, this, &AttributePanel::cmdsxbc_Click);
    connect(cmdsxqn, &QPushButton::clicked, this, &AttributePanel::cmdsxqn_Click);
    connect(cmdsxdy1, &QPushButton::clicked, this, &AttributePanel::cmdsxdy1_Click);
    connect(cmdsxdy2, &QPushButton::clicked, this, &AttributePanel::cmdsxdy2_Click);
    connect(cmdsxdy3, &QPushButton::clicked, this, &AttributePanel::cmdsxdy3_Click);
    connect(cmdsxdy4, &QPushButton::clicked, this, &AttributePanel::cmdsxdy4_Click);
    connect(cmdsxdy5, &QPushButton::clicked, this, &AttributePanel::cmdsxdy5_Click);
    connect(cmdsxbc1, &QPushButton::clicked, this, &AttributePanel::cmdsxbc1_Click);
    connect(cmdsxbc2, &QPushButton::clicked, this, &AttributePanel::cmdsxbc2_Click);
    connect(cmdsxbc3, &QPushButton::clicked, this, &AttributePanel::cmdsxbc3_Click);
    connect(cmdsxbc4, &QPushButton::clicked, this, &AttributePanel::cmdsxbc4_Click);
    connect(cmdsxbc5, &QPushButton::clicked, this, &AttributePanel::cmdsxbc5_Click);
    // After each person button's own handler: a click checks the button it pressed, but a
    // member whose slot is empty is not chosen, so the pressed one is set from the save place.
    for (QPushButton* b : personButtons_)
        connect(b, &QPushButton::clicked, this, &AttributePanel::showChosenPerson);
    connect(tmrsxzj, &QTimer::timeout, this, &AttributePanel::tmrsxzj_Timer);
    connect(tmrsxzj1, &QTimer::timeout, this, &AttributePanel::tmrsxzj1_Timer);
    connect(tmrsxdy1, &QTimer::timeout, this, &AttributePanel::tmrsxdy1_Timer);
    connect(tmrsxdy2, &QTimer::timeout, this, &AttributePanel::tmrsxdy2_Timer);
    connect(tmrsxdy3, &QTimer::timeout, this, &AttributePanel::tmrsxdy3_Timer);
    connect(tmrsxdy4, &QTimer::timeout, this, &AttributePanel::tmrsxdy4_Timer);
    connect(tmrsxdy5, &QTimer::timeout, this, &AttributePanel::tmrsxdy5_Timer);
    connect(tmrsxdy10, &QTimer::timeout, this, &AttributePanel::tmrsxdy10_Timer);
    connect(tmrsxdy20, &QTimer::timeout, this, &AttributePanel::tmrsxdy20_Timer);
    connect(tmrsxdy30, &QTimer::timeout, this, &AttributePanel::tmrsxdy30_Timer);
    connect(tmrsxdy40, &QTimer::timeout, this, &AttributePanel::tmrsxdy40_Timer);
    connect(tmrsxdy50, &QTimer::timeout, this, &AttributePanel::tmrsxdy50_Timer);
    connect(cancelShortcut, &QShortcut::activated, cmdsxzj, &QPushButton::click);
    putInPlace(0);
}

void AttributePanel::setTeamLink(std::function<void()> readTeamSlots,
                                 std::function<int(int)> selectedEntry) {
    readTeamSlots_ = std::move(readTeamSlots);
    selectedEntry_ = std::move(selectedEntry);
}

void AttributePanel::ReadProtagonistAttributes() {
    // Only cmdsxzj ever has the cancel role, so there is no role to move here.
    if (!link_.AttachGame())
        return;
    // Everything is read before any box changes: a failing read leaves the panel as it was
    // rather than showing a 0 the game never held.
    std::array<std::uint32_t, 13> held{};
    std::array<std::uint32_t, 7> direct{};
    const auto skills = link_.TryReadGameMemory(RecordField(0, Field::Skills), 3);
    if (!skills)
        return;
    held[12] = *skills;
    for (std::size_t j = 0; j < 12; ++j) {
        const auto v = link_.TryReadGameMemory(RecordField(0, ProtagonistShownFields[j]), 2);
        if (!v)
            return;
        held[j] = *v;
    }
    for (std::size_t k = 0; k < direct.size(); ++k) {
        const auto v = link_.TryReadGameMemory(DirectAddresses[k], 2);
        if (!v)
            return;
        direct[k] = *v;
    }
    for (std::size_t j = 0; j < held.size(); ++j)
        heldBoxes_[j]->setText(QString::number(held[j]));
    for (std::size_t k = 0; k < direct.size(); ++k)
        directBoxes_[k]->setText(QString::number(direct[k]));
}

void AttributePanel::ReadMemberAttributes(int slot) {
    // No attach of its own: the team read-back just before used the latest one.
    const std::uint32_t id = link_.ReadGameMemory(mdlvr::layout::TeamSlot(slot), 1);
    if (!NamesRecord(id))
        return;
    std::array<std::uint32_t, 13> held{};
    for (std::size_t j = 0; j < held.size(); ++j) {
        const auto v =
            link_.TryReadGameMemory(RecordField(static_cast<int>(id), MemberShownFields[j]), 2);
        if (!v)
            return;
        held[j] = *v;
    }
    for (std::size_t j = 0; j < held.size(); ++j)
        heldBoxes_[j]->setText(QString::number(held[j]));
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
    if (!link_.AttachGame()) {
        setTitle(captions::AttributeSaveFailed);
        return;
    }
    for (int column = 1; column <= HeldValues::Columns; ++column) {
        const QString text = heldBoxes_[static_cast<std::size_t>(column - 1)]->text();
        if (const auto v = HeldNumber(text.toStdString()))
            HeldValues_.Store(row, column, *v);
    }
    Enable(holdTicks_[static_cast<std::size_t>(row)]);
    Enable(holdStops_[static_cast<std::size_t>(row)]);

    // A box with no number at its start writes nothing: an empty box must not zero a field.
    bool refused = false;
    for (std::size_t k = 0; k < directBoxes_.size(); ++k) {
        const auto v = LeadingNumber(directBoxes_[k]->text().toStdString());
        if (v && !link_.WriteGameMemory(DirectAddresses[k], static_cast<std::uint32_t>(*v), 2))
            refused = true;
    }
    setTitle(refused ? captions::AttributeSaveFailed : captions::AttributeSaveOk);
}

void AttributePanel::cmdsxqn_Click() {
    const std::pair<TypedLengthEdit*, const char*> presets[] = {
        {txtsxsm1, "9999"}, {txtsxsm2, "9999"}, {txtsxnl1, "9999"}, {txtsxnl2, "9999"},
        {txtsxgj, "9999"},  {txtsxfy, "9999"},  {txtsxmz, "9999"},  {txtsxsb, "9999"},
        {txtsxsd, "250"},   {txtsxxy, "250"},   {txtsxyd, "100"},   {txtsxwx, "250"},
        {txtsxlh, "9999"},  {txtsxsy, "9999"},  {txtsxzh, "999"},   {txtsxrd, "999"},
        {txtsxyq, "999"},   {txtsxys, "999"},   {txtsxjn, "99999"}, {txtsxjq, "30000"},
    };
    for (const auto& [box, text] : presets)
        box->setText(QLatin1String(text));
}

template <typename Fields>
void AttributePanel::writeHeld(int row, int id, const Fields& fields) {
    for (const HoldField& f : fields) {
        // An element no save has set is nobody's wish: leave the game's value alone.
        if (const auto v = HeldValues_.Held(row, f.column))
            link_.WriteGameMemory(RecordField(id, f.field),
                                  static_cast<std::uint32_t>(static_cast<std::uint16_t>(*v)), 2);
    }
}

void AttributePanel::tmrsxzj_Timer() {
    if (!link_.AttachGame())
        return;
    writeHeld(0, 0, ProtagonistHoldFields);
}

void AttributePanel::memberHoldTick(int slot) {
    if (!link_.AttachGame())
        return;
    // The whole 16-bit slot, looked up afresh: the hold follows the slot, not a character.
    const auto id = link_.TryReadGameMemory(mdlvr::layout::TeamSlot(slot), 2);
    if (!id || !NamesRecord(*id))
        return;
    writeHeld(slot, static_cast<int>(*id), MemberHoldFields);
}

void AttributePanel::tmrsxzj1_Timer() { holdStop(0); }

void AttributePanel::holdStop(int row) {
    holdTicks_[static_cast<std::size_t>(row)]->stop();
    holdStops_[static_cast<std::size_t>(row)]->stop();
}

void AttributePanel::StopMemberHoldTicks(int fromSlot) {
    for (int slot = std::max(fromSlot, 1); slot <= mdlvr::layout::TeamSlotCount; ++slot)
        holdTicks_[static_cast<std::size_t>(slot)]->stop();
}

void AttributePanel::HoldAgain() {
    for (int row = 0; row < HeldValues::Rows; ++row) {
        bool saved = false;
        for (int column = 1; column <= HeldValues::Columns && !saved; ++column)
            saved = HeldValues_.Held(row, column).has_value();
        if (!saved)
            continue;
        // start() on a running timer restarts it: the 50 s count again from the key press.
        holdTicks_[static_cast<std::size_t>(row)]->start();
        holdStops_[static_cast<std::size_t>(row)]->start();
    }
    updateHoldBadges();
}

void AttributePanel::StopAllHolds() {
    for (int row = 0; row < HeldValues::Rows; ++row)
        holdStop(row);
    updateHoldBadges();
}

int AttributePanel::holdSecondsLeft(int row) const {
    const QTimer* tick = holdTicks_[static_cast<std::size_t>(row)];
    const QTimer* stop = holdStops_[static_cast<std::size_t>(row)];
    if (!tick->isActive() || !stop->isActive())
        return 0;
    // Whole seconds, rounded up: 50 right after the save, 1 in the hold's last second.
    const int ms = std::max(stop->remainingTime(), 1);
    return (ms + 999) / 1000;
}

void AttributePanel::updateHoldBadges() {
    for (int row = 0; row < HeldValues::Rows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        const int seconds = holdSecondsLeft(row);
        if (seconds == badgeShown_[r])
            continue;
        badgeShown_[r] = seconds;
        QPushButton* b = personButtons_[r];
        b->setIcon(pictures::PersonIcon(row, seconds));
        b->setProperty("holdSecondsLeft", seconds);
    }
}

void AttributePanel::showEvent(QShowEvent* event) {
    EditorFrame::showEvent(event);
    updateHoldBadges();
    if (badgePoll_ == 0)
        badgePoll_ = startTimer(100, Qt::PreciseTimer);
}

void AttributePanel::hideEvent(QHideEvent* event) {
    EditorFrame::hideEvent(event);
    if (badgePoll_ != 0) {
        killTimer(badgePoll_);
        badgePoll_ = 0;
    }
}

void AttributePanel::timerEvent(QTimerEvent* event) {
    if (event->timerId() == badgePoll_)
        updateHoldBadges();
    else
        EditorFrame::timerEvent(event);
}

} // namespace velmor
