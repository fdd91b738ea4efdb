/*
 * Shows a critical message box with an OK button, or hands it to the answerer if one is set.
 */
#include "windows/message_box.h"

namespace vantoli
{

void MessageBox::critical(QWidget* parent, const QString& title, const QString& prompt)
{
    QMessageBox box(QMessageBox::Critical, title, prompt, QMessageBox::Ok, parent);
    if (answerer()) {
        answerer()(box);
        return;
    }
    box.exec();
}

void MessageBox::setAnswerer(Answerer answer)
{
    answerer() = std::move(answer);
}

MessageBox::Answerer& MessageBox::answerer()
{
    // Built on first use and shared by `critical` and `setAnswerer`.
    static Answerer answer;
    return answer;
}

} // namespace vantoli
