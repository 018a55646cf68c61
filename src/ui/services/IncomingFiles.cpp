#include "ui/services/IncomingFiles.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <deque>

namespace TarelBarcode::UI::Services {

namespace {

QMutex queueLock;
std::deque<IncomingFiles::Entry> queue;

}  // namespace

IncomingFiles::IncomingFiles()
{
    if (auto* app = QCoreApplication::instance()) moveToThread(app->thread());
}

IncomingFiles& IncomingFiles::Instance()
{
    static IncomingFiles* instance = new IncomingFiles();  // never destroyed: producers may outlive main
    return *instance;
}

void IncomingFiles::Enqueue(std::vector<Entry> entries)
{
    if (entries.empty()) return;
    {
        QMutexLocker lock(&queueLock);
        for (auto& entry : entries) queue.push_back(std::move(entry));
    }
    emit Instance().Arrived();
}

std::optional<IncomingFiles::Entry> IncomingFiles::TryDequeue()
{
    QMutexLocker lock(&queueLock);
    if (queue.empty()) return std::nullopt;
    Entry entry = std::move(queue.front());
    queue.pop_front();
    return entry;
}

bool IncomingFiles::IsEmpty()
{
    QMutexLocker lock(&queueLock);
    return queue.empty();
}

}  // namespace TarelBarcode::UI::Services
