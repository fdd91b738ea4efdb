/*
 * Asks for one CustomChoices value and hands back the edited copy. ask() builds the dialog on the
 * stack, runs it or passes it to the test answerer, and reads choices() only when the answer was
 * OK. The constructor sets the widgets first and connects them last, so setting them triggers no
 * updates, and one direct call of showEnabled() gives the first state. From then on a change of
 * the format or of a connected check box runs showEnabled(), which reads the form back through
 * choices() to decide what can be used.
 */
#include "frontends/qt/stick_custom_dialog.h"
#include "frontends/qt/exec_modal.h"
#include "frontends/qt/stick_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace vantoli
{
namespace
{

// The count stays within 1 to `highest`. The min comes before the cast to int, so a huge
// std::size_t can't turn negative, and a 0 is lifted to 1 by the box's range. With `highest` at
// 9999, a stored 20000 shows as 9999. `fallback` is what the box shows while there is no stored
// value.
QSpinBox* countBox(const char* name, int highest, std::optional<std::size_t> value, int fallback)
{
    auto* box = Named(new QSpinBox, name);
    // The range must come before the value: setValue() clamps to the range in force, and a new
    // spin box ends at 99.
    box->setRange(1, highest);
    box->setValue(
        value ? static_cast<int>(std::min<std::size_t>(*value, static_cast<std::size_t>(highest))) : fallback);
    return box;
}

// A check box with the count it turns on, side by side.
QWidget* checkedCount(QCheckBox* check, QSpinBox* count)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(check);
    layout->addWidget(count);
    layout->addStretch();
    return row;
}

// An unticked box gives no value, whatever number the spin box beside it still shows.
std::optional<std::size_t> countOf(const QCheckBox* check, const QSpinBox* count)
{
    return check->isChecked() ? std::optional(static_cast<std::size_t>(count->value())) : std::nullopt;
}

} // namespace

StickCustomDialog::StickCustomDialog(QWidget* parent, const CustomChoices& choices, bool mediaChoices)
    : QDialog(parent)
    , m_mediaChoices(mediaChoices)
    , m_format(Named(new QComboBox, "CustomFormat"))
    , m_kbps(Named(new QSpinBox, "CustomKbps"))
    , m_perFolder(Named(new QCheckBox(QStringLiteral("&Numbered folders of at most")), "CustomPerFolder"))
    , m_perFolderCount(countBox("CustomPerFolderCount", 9999, choices.perFolder, 99))
    , m_asciiNames(Named(new QCheckBox(QStringLiteral("Names in &ASCII only")), "CustomAsciiNames"))
    , m_spread(Named(new QCheckBox(QStringLiteral("&Spread each artist's files apart")), "CustomSpread"))
    , m_maxPerArtist(Named(new QCheckBox(QStringLiteral("At most, per ar&tist:")), "CustomMaxPerArtist"))
    , m_maxPerArtistCount(countBox("CustomMaxPerArtistCount", 9999, choices.maxPerArtist, 3))
    , m_albums(Named(new QCheckBox(QStringLiteral("&Whole albums")), "CustomAlbums"))
    , m_avoidRecent(Named(new QCheckBox(QStringLiteral("Avoid the files of the last &runs:")), "CustomAvoidRecent"))
    , m_avoidRecentCount(countBox("CustomAvoidRecentCount", 999, choices.avoidRecent, 3))
    , m_fillRule(Named(new QComboBox, "CustomFillRule"))
    , m_playlist(Named(new QComboBox, "CustomPlaylist"))
{
    setObjectName(QStringLiteral("StickCustomDialog"));
    setWindowTitle(QStringLiteral("Custom Profile"));
    for (const FormatChoice& choice : kFormatChoices) {
        m_format->addItem(Shown(choice.caption));
        // An entry that isn't offered stays in the list, greyed out, so that the row numbers keep
        // matching kFormatChoices, which choices() indexes by row. The cast works because a
        // QComboBox starts out with a QStandardItemModel.
        if (!FormatOffered(choice, mediaChoices)) {
            qobject_cast<QStandardItemModel*>(m_format->model())->item(m_format->count() - 1)->setEnabled(false);
        }
    }
    for (const FillRuleChoice& choice : kFillRuleChoices) {
        m_fillRule->addItem(Shown(choice.caption));
    }
    for (const PlaylistChoice& choice : kPlaylistChoices) {
        m_playlist->addItem(Shown(choice.caption));
    }
    // The position in the table is also the row, since the loops above added the rows in table
    // order. A value missing from its table gives a row past the end, which selects nothing, and
    // choices() then reports the first entry.
    m_format->setCurrentIndex(static_cast<int>(
        std::ranges::find(kFormatChoices, choices.format, &FormatChoice::format) - std::begin(kFormatChoices)));
    m_fillRule->setCurrentIndex(static_cast<int>(
        std::ranges::find(kFillRuleChoices, choices.fillRule, &FillRuleChoice::rule) - std::begin(kFillRuleChoices)));
    m_playlist->setCurrentIndex(static_cast<int>(
        std::ranges::find(kPlaylistChoices, choices.playlist, &PlaylistChoice::kind) - std::begin(kPlaylistChoices)));
    m_kbps->setValue(static_cast<int>(choices.kbps));
    m_perFolder->setChecked(choices.perFolder.has_value());
    m_asciiNames->setChecked(choices.asciiNames);
    m_spread->setChecked(choices.spreadArtists);
    m_maxPerArtist->setChecked(choices.maxPerArtist.has_value());
    m_albums->setChecked(choices.albums);
    m_avoidRecent->setChecked(choices.avoidRecent.has_value());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Files:"), m_format);
    form->addRow(QStringLiteral("Bitrate (&kbps):"), m_kbps);
    form->addRow(checkedCount(m_perFolder, m_perFolderCount));
    form->addRow(m_asciiNames);
    form->addRow(m_spread);
    form->addRow(checkedCount(m_maxPerArtist, m_maxPerArtistCount));
    form->addRow(m_albums);
    form->addRow(checkedCount(m_avoidRecent, m_avoidRecentCount));
    form->addRow(QStringLiteral("Fill r&ule:"), m_fillRule);
    form->addRow(QStringLiteral("&Playlist:"), m_playlist);

    auto* buttons = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "CustomButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // m_albums has no count beside it, but AvailableChoices() gets its state with the rest, so it
    // has to trigger an update too.
    for (QCheckBox* check : {m_perFolder, m_maxPerArtist, m_albums, m_avoidRecent}) {
        connect(check, &QCheckBox::toggled, this, &StickCustomDialog::showEnabled);
    }
    connect(m_format, &QComboBox::currentIndexChanged, this, &StickCustomDialog::showEnabled);
    showEnabled();
}

// Disabling a control leaves its tick or count alone, so both are still there when it can be used
// again.
void StickCustomDialog::showEnabled()
{
    const CustomAvailable available = AvailableChoices(choices(), m_mediaChoices);
    m_kbps->setEnabled(available.kbps);
    // setRange() moves a value outside the new limits to the nearer end, so a change of format can
    // change the bitrate shown: under limits of 64 to 320, 400 becomes 320. A format without a
    // range leaves the limits and the value as they were.
    if (const std::optional<KbpsRange> range = KbpsRangeOf(choices().format)) {
        m_kbps->setRange(static_cast<int>(range->lowest), static_cast<int>(range->highest));
    }
    m_spread->setEnabled(available.artistRules);
    m_maxPerArtist->setEnabled(available.artistRules);
    m_maxPerArtistCount->setEnabled(available.artistRules && m_maxPerArtist->isChecked());
    m_perFolderCount->setEnabled(m_perFolder->isChecked());
    m_avoidRecentCount->setEnabled(m_avoidRecent->isChecked());
}

// Reads the widgets as they stand, disabled ones included. The max() turns the -1 of a combo box
// without a current row into 0, so that the cast can't make a huge index of it.
CustomChoices StickCustomDialog::choices() const
{
    CustomChoices choices;
    choices.format = kFormatChoices[static_cast<std::size_t>(std::max(0, m_format->currentIndex()))].format;
    choices.kbps = static_cast<std::size_t>(m_kbps->value());
    choices.perFolder = countOf(m_perFolder, m_perFolderCount);
    choices.asciiNames = m_asciiNames->isChecked();
    choices.spreadArtists = m_spread->isChecked();
    choices.maxPerArtist = countOf(m_maxPerArtist, m_maxPerArtistCount);
    choices.albums = m_albums->isChecked();
    choices.avoidRecent = countOf(m_avoidRecent, m_avoidRecentCount);
    choices.fillRule = kFillRuleChoices[static_cast<std::size_t>(std::max(0, m_fillRule->currentIndex()))].rule;
    choices.playlist = kPlaylistChoices[static_cast<std::size_t>(std::max(0, m_playlist->currentIndex()))].kind;
    return choices;
}

std::optional<CustomChoices> StickCustomDialog::ask(QWidget* parent, const CustomChoices& choices, bool mediaChoices)
{
    StickCustomDialog dialog(parent, choices, mediaChoices);
    const bool accepted = answerer() ? answerer()(dialog) : execModal(dialog) == QDialog::Accepted;
    return accepted ? std::optional(dialog.choices()) : std::nullopt;
}

void StickCustomDialog::setAnswerer(Answerer answer)
{
    answerer() = std::move(answer);
}

// A function-local static is built on first use, so the hook can be set at any time. ask() takes
// an empty function as not set, so setAnswerer({}) brings the real dialog back.
StickCustomDialog::Answerer& StickCustomDialog::answerer()
{
    static Answerer answer;
    return answer;
}

} // namespace vantoli
