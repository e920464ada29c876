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
    connect(cancelShortcut, &QShortcut::activated, cmdsxzj, &QPushButton::click);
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
