#pragma once

#include "app/stick_services.h"

#include <QString>
#include <QStringList>

namespace vantoli
{

// Ejects a stick through udisks, as the desktop's file manager does: `udisksctl unmount`, then
// `power-off`, on the block device mounted at the stick's root.
class UdisksEjector : public Ejector
{
public:
    // `program`: udisksctl, looked up on PATH unless a path is given.
    explicit UdisksEjector(QString program = QStringLiteral("udisksctl"));

    // Whether udisks answers: without a system bus, or without udisksctl, it cannot eject.
    bool reachable() override;
    std::optional<std::string> eject(const std::string& stickRoot) override;

private:
    // Nothing when the program ran and exited with 0, else why not.
    std::optional<std::string> run(const QStringList& arguments) const;

    QString m_program;
};

} // namespace vantoli
