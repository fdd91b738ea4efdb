/*
 * Ejects a drive by running the udisks command-line program and waiting for it, so the calling
 * thread blocks until it ends. Both public calls go through run(), whose empty result means
 * success; eject() stops at the first step that gives a reason.
 */
#include "frontends/qt/stick_udisks_ejector.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>

namespace vantoli
{

UdisksEjector::UdisksEjector(QString program)
    : m_program(std::move(program))
{ }

bool UdisksEjector::reachable()
{
    return !run({QStringLiteral("status")});
}

std::optional<std::string> UdisksEjector::eject(const std::string& stickRoot)
{
    const QString root = QFile::decodeName(QByteArray::fromStdString(stickRoot));
    const QStorageInfo storage(root);
    // For a plain folder, QStorageInfo describes the file system that holds it. Without this
    // comparison, /media/stick/Music would unmount all of /media/stick. cleanPath() keeps a
    // trailing slash from counting as a difference.
    if (!storage.isValid() || QDir::cleanPath(storage.rootPath()) != QDir::cleanPath(root)) {
        return stickRoot + " is not where a drive is mounted";
    }
    const QString device = QFile::decodeName(storage.device());
    // The drive must be unmounted before it is powered off, so a failure here leaves it powered.
    if (std::optional<std::string> reason = run({QStringLiteral("unmount"), QStringLiteral("-b"), device})) {
        return reason;
    }
    return run({QStringLiteral("power-off"), QStringLiteral("-b"), device});
}

std::optional<std::string> UdisksEjector::run(const QStringList& arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(m_program, arguments);
    // Unmounting waits for the stick to take the writes still cached: no time limit fits every stick.
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1)) {
        return "cannot run " + QFile::encodeName(m_program).toStdString() + ": " + process.errorString().toStdString();
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        return std::nullopt;
    }
    // The program's own error text is preferred; the exit status or crash is reported when it
    // printed none.
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (!said.isEmpty()) {
        return said.toStdString();
    }
    return QFile::encodeName(m_program).toStdString() + " " + arguments.constFirst().toStdString()
        + (process.exitStatus() == QProcess::NormalExit ? " exited with status " + std::to_string(process.exitCode())
                                                        : std::string(" crashed"));
}

} // namespace vantoli
