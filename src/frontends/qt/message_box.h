#pragma once

#include <QMessageBox>

#include <functional>

namespace vantoli
{

// The program's one message box: modal, one OK button, the critical icon.
class MessageBox
{
public:
    static void critical(QWidget* parent, const QString& title, const QString& prompt);

    // Test hook: while set, a message is handed, fully set up, to `answer` instead of being shown.
    using Answerer = std::function<QMessageBox::StandardButton(const QMessageBox& box)>;
    static void setAnswerer(Answerer answer);

private:
    static Answerer& answerer();
};

} // namespace vantoli
