#include "generation/list_name.h"
#include "generation/playlist_file.h"
#include "generation/random_pick.h"
#include "generation/walk_lister.h"
#include "platform/file_info.h"
#include "windows/form1.h"
#include "windows/message_box.h"
#include "windows/string_list_model.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace vantoli
{

// A press while a walk yields to window events is ignored: one run at a time.
void Form1::PickEm_Click()
{
    if (m_walking) {
        return;
    }
    m_playlist->clear();
    RandomPick();
}

void Form1::RandomPick()
{
    PickRun run;
    run.searchDirs = m_searchDirs->items();
    run.excludeDirs = m_excludeDirs->items();

    // The window may be closed, and deleted, while the walk lets events run.
    const QPointer<Form1> window(this);
    PickHooks hooks;
    hooks.setCaption = [this](std::string_view caption) {
        PickEm->setText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    };
    hooks.pumpEvents = [this, window] {
        if (m_pumpObserver) {
            m_pumpObserver();
        }
        QCoreApplication::processEvents();
        return !window.isNull() && !m_closing;
    };
    hooks.budgetText = [this] { return Combo1->currentText().toStdString(); };
    hooks.sizeOf = platform::ReadableFileLength;

    m_walking = true;
    bool finished = false;
    {
        const auto lister = MakeWalkLister(run.excludeDirs);
        finished = vantoli::RandomPick(run, statusStep, hooks, m_random, *lister);
    }
    if (window.isNull()) {
        return;
    }
    m_walking = false;
    if (!finished) {
        return;
    }
    m_playlist->assign(std::move(run.playlist));
    finalSize->setText(QString::number(run.total));
    WritePlayList();
}

void Form1::WritePlayList()
{
    vantoli::WritePlayList(m_playlist->items(), QFile::encodeName(ListName->text()).toStdString());
}

void Form1::ListName_LostFocus()
{
    const ListNameVerdict verdict = CheckListName(QFile::encodeName(ListName->text()).toStdString());
    if (verdict == ListNameVerdict::RefuseAndReset) {
        MessageBox::critical(
            this, QString::fromLatin1(kInvalidListNameTitle), QString::fromLatin1(kInvalidListNamePrompt));
    }
    if (verdict != ListNameVerdict::Keep) {
        ListName->setText(QString::fromLatin1(kDefaultListName));
    }
}

// The list-name rule runs when the focus moves to another control of this window; not when the
// window loses the focus or a context menu opens.
bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListName && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            ListName_LostFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantoli
