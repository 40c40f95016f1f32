#pragma once

#include "authoring/ContractPreview.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

// Lays previews out on a thread of its own, one at a time, so that the editor never waits for
// one. A newer request supersedes an older one: a request still waiting is replaced, and the
// result of a run that was already under way when a newer request came is dropped. laidOut() is
// emitted on the runner's thread with the preview of the newest request once it is laid out.
class PreviewRunner : public QObject {
    Q_OBJECT

public:
    explicit PreviewRunner(QObject* parent = nullptr);
    // Waits for the run under way, if any; its result is dropped.
    ~PreviewRunner() override;

    void request(PreviewRequest request);
    // Whether a request is waiting or being laid out.
    bool isBusy() const;

signals:
    void laidOut(std::shared_ptr<ContractPreview> preview);

private:
    void runRequests();

    QThreadPool m_pool;
    mutable std::mutex m_mutex;
    std::optional<PreviewRequest> m_pending; // guarded by m_mutex
    bool m_running = false;                  // guarded by m_mutex
    std::atomic<quint64> m_newest = 0;       // number of the newest request
    std::atomic<bool> m_closing = false;
};
