#include "windows/file_dialog.h"
#include "windows/exec_modal.h"

#include <QFile>
#include <QSettings>

namespace vantoli
{

namespace
{

// The file filters, as the dialog lists them. Qt's "*.*" would only match names with a dot, so
// each filter carries the pattern it really uses after its shown description.
constexpr char kAllFilesFilter[] = "All Files (*.*) (*)";
constexpr char kSetFilesFilter[] = "Vantoli Sets(*.vtl) (*.vtl)";

// Qt's own dialog reads its history, last folder and layout from the settings file that every Qt
// program shares, and writes them back when it is destroyed. The program keeps no state but its set
// files, so Qt's settings files are sent where they can be neither read nor created.
void KeepNoDialogState()
{
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings::setPath(QSettings::NativeFormat, scope, QStringLiteral("/dev/null"));
    }
}

} // namespace

std::optional<std::string> FileDialog::show(QWidget* parent, QFileDialog::AcceptMode mode)
{
    KeepNoDialogState();
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog, because only it shows the filters by their descriptions alone.
    dialog.setOptions(
        QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters({QString::fromLatin1(kAllFilesFilter), QString::fromLatin1(kSetFilesFilter)});
    dialog.selectNameFilter(QString::fromLatin1(kSetFilesFilter));
    if (!m_fileName.isEmpty()) {
        dialog.selectFile(m_fileName);
    }

    std::optional<QString> chosen;
    if (answerer()) {
        chosen = answerer()(dialog);
    } else if (execModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen || chosen->isEmpty()) {
        return std::nullopt;
    }
    m_fileName = *chosen;
    return QFile::encodeName(*chosen).toStdString();
}

void FileDialog::setAnswerer(Answerer answer)
{
    answerer() = std::move(answer);
}

FileDialog::Answerer& FileDialog::answerer()
{
    static Answerer answer;
    return answer;
}

} // namespace vantoli
