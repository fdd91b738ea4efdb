/*
 * Runs the ejector against a small shell script in place of udisksctl and checks which commands it
 * gives, in what order, and what reason comes back on failure. The script appends its arguments to
 * a log and takes its outcome from environment variables, which the child process inherits from
 * the test. Each test gets a fresh folder with its own script and log, so a log holds the commands
 * of one test only.
 */
#include "frontends/qt/stick_udisks_ejector.h"
#include "support/temp_tree.h"

#include <QFile>
#include <QStorageInfo>
#include <QTest>

#include <filesystem>
#include <memory>
#include <thread>

namespace
{

using vantoli::UdisksEjector;
using vantoli::testing::ReadBytes;
using vantoli::testing::ScopedEnv;
using vantoli::testing::TempTree;

// A stand-in udisksctl: it writes its arguments to a log, and fails where the test says.
constexpr char kStandIn[] = "#!/bin/sh\n"
                            "echo \"$*\" >> \"$UDISKS_LOG\"\n"
                            "case \"$1\" in\n"
                            "status) exit \"${UDISKS_STATUS:-0}\" ;;\n"
                            "unmount) if [ -n \"$UDISKS_BUSY\" ]; then\n"
                            "    echo 'Error unmounting /dev/sdz1: target is busy' >&2; exit 1; fi ;;\n"
                            "power-off) if [ -n \"$UDISKS_SILENT\" ]; then exit 3; fi ;;\n"
                            "esac\n"
                            "exit 0\n";

} // namespace

class StickUdisksEjectorTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reachableWhereUdisksAnswers();
    void unmountsThenPowersOff();
    void aFailureSaysWhy();
    void onlyAMountPoint();
    void fromTheWorkersThread();

private:
    UdisksEjector ejector() const { return UdisksEjector(QFile::decodeName(QByteArray::fromStdString(m_program))); }
    // A log that was never written reads as an empty string, which is how a test sees that no
    // command ran.
    std::string log() const { return ReadBytes(m_tree->path("log")).value_or(std::string()); }

    std::unique_ptr<TempTree> m_tree;
    std::unique_ptr<ScopedEnv> m_log;
    std::string m_program;
};

void StickUdisksEjectorTest::init()
{
    m_tree = std::make_unique<TempTree>();
    m_program = m_tree->write("udisksctl", kStandIn);
    // The ejector starts the script as a program, so it must be executable.
    std::filesystem::permissions(m_program, std::filesystem::perms::owner_all);
    m_log = std::make_unique<ScopedEnv>("UDISKS_LOG", m_tree->path("log"));
}

void StickUdisksEjectorTest::cleanup()
{
    m_log.reset();
    m_tree.reset();
}

void StickUdisksEjectorTest::reachableWhereUdisksAnswers()
{
    QVERIFY(ejector().reachable());
    {
        // Without a system bus udisksctl exits 1.
        const ScopedEnv noBus("UDISKS_STATUS", "1");
        QVERIFY(!ejector().reachable());
    }
    QCOMPARE(log(), std::string("status\nstatus\n"));
    // A program that cannot be started at all counts as unreachable, too.
    QVERIFY(!UdisksEjector(QFile::decodeName(QByteArray::fromStdString(m_tree->path("none")))).reachable());
}

void StickUdisksEjectorTest::unmountsThenPowersOff()
{
    // The root folder is a mount point everywhere; the stand-in only writes down what it is asked.
    const std::string device = QStorageInfo(QStringLiteral("/")).device().toStdString();
    // No value means success; a string is the reason for a failure.
    QCOMPARE(ejector().eject("/"), std::optional<std::string>());
    QCOMPARE(log(), "unmount -b " + device + "\npower-off -b " + device + "\n");
}

void StickUdisksEjectorTest::aFailureSaysWhy()
{
    {
        const ScopedEnv busy("UDISKS_BUSY", "1");
        QCOMPARE(ejector().eject("/"), std::optional<std::string>("Error unmounting /dev/sdz1: target is busy"));
        // A failed unmount has to end the eject, or a drive still in use would lose its power.
        QVERIFY(log().find("power-off") == std::string::npos);
    }
    const ScopedEnv silent("UDISKS_SILENT", "1");
    // With nothing on the error output to quote, the reason is built from the program, the step
    // and the exit status.
    QCOMPARE(ejector().eject("/"), std::optional<std::string>(m_program + " power-off exited with status 3"));
}

void StickUdisksEjectorTest::onlyAMountPoint()
{
    const std::string folder = m_tree->dir("stick");
    QCOMPARE(ejector().eject(folder), std::optional<std::string>(folder + " is not where a drive is mounted"));
    // The empty log shows that the folder was refused before any command was run.
    QCOMPARE(log(), std::string());
}

// The window ejects on its worker, a thread Qt did not start and that runs no event loop.
void StickUdisksEjectorTest::fromTheWorkersThread()
{
    // Starts with a value, so the test fails if the worker never stores its result.
    std::optional<std::string> reason = "not run";
    std::thread worker([this, &reason] { reason = ejector().eject("/"); });
    // Only after the join may this thread read the reason.
    worker.join();
    QCOMPARE(reason, std::optional<std::string>());
    QVERIFY(log().find("power-off") != std::string::npos);
}

// Needs no display, as it makes a QCoreApplication only.
QTEST_GUILESS_MAIN(StickUdisksEjectorTest)
#include "stick_udisks_ejector_test.moc"
