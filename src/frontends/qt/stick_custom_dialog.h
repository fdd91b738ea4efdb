#pragma once

#include "app/stick_profiles.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace vantoli
{

// The Custom profile's choices, each one of the companion's options.
class StickCustomDialog : public QDialog
{
    Q_OBJECT

public:
    // `mediaChoices`: whether converting and the artist rules can be chosen in this build.
    StickCustomDialog(QWidget* parent, const CustomChoices& choices, bool mediaChoices);

    CustomChoices choices() const;

    // The choices made, or nothing on Cancel.
    static std::optional<CustomChoices> ask(QWidget* parent, const CustomChoices& choices, bool mediaChoices);

    // Test hook: while set, the dialog is handed to `answer` instead of being shown; true for OK.
    using Answerer = std::function<bool(StickCustomDialog& dialog)>;
    static void setAnswerer(Answerer answer);

private:
    static Answerer& answerer();
    void showEnabled();

    bool m_mediaChoices;
    QComboBox* m_format;
    QSpinBox* m_kbps;
    QCheckBox* m_perFolder;
    QSpinBox* m_perFolderCount;
    QCheckBox* m_asciiNames;
    QCheckBox* m_spread;
    QCheckBox* m_maxPerArtist;
    QSpinBox* m_maxPerArtistCount;
    QCheckBox* m_albums;
    QCheckBox* m_avoidRecent;
    QSpinBox* m_avoidRecentCount;
    QComboBox* m_fillRule;
    QComboBox* m_playlist;
};

} // namespace vantoli
