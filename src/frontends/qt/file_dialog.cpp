#include "frontends/qt/file_dialog.h"
#include "frontends/qt/exec_modal.h"

#include <QFile>
#include <QSettings>

namespace vantoli
{

namespace
{

// A filter as Qt lists it: the description shown, then the pattern it really uses. Qt's "*.*" would
// only match names with a dot, where the platform's dialogs match every name.
QString qtFilter(const FileFilter& filter)
{
    const std::string_view pattern = filter.pattern == "*.*" ? std::string_view("*") : filter.pattern;
    return QString::fromLatin1(filter.description.data(), static_cast<qsizetype>(filter.description.size()))
        + QStringLiteral(" (") + QString::fromLatin1(pattern.data(), static_cast<qsizetype>(pattern.size()))
        + QStringLiteral(")");
}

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

std::optional<std::string> FileDialog::show(QWidget* parent, const SetFileDialog& request)
{
    KeepNoDialogState();
    QFileDialog dialog(parent);
    dialog.setAcceptMode(request.kind == SetFileDialog::Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog, because only it shows the filters by their descriptions alone.
    dialog.setOptions(
        QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const FileFilter& filter : kSetFileFilters) {
        filters.push_back(qtFilter(filter));
    }
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.at(kPreselectedSetFileFilter));
    if (!request.fileName.empty()) {
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(request.fileName)));
    }
    return ChosenPath(dialog, answerer());
}

std::optional<std::string> ChosenPath(QFileDialog& dialog, const FileDialog::Answerer& answerer)
{
    std::optional<QString> chosen;
    if (answerer) {
        chosen = answerer(dialog);
    } else if (execModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen || chosen->isEmpty()) {
        return std::nullopt;
    }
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
