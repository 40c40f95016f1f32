/*
 * Passes layout requests through a single pending slot to a loop on a one-thread pool and queues
 * each finished preview back to the runner. request() starts the loop when none is running. The
 * loop finds the slot empty and clears m_running under one lock, so a request arriving at that
 * moment either is taken or starts a new run.
 */
#include "authoring/PreviewRunner.h"

PreviewRunner::PreviewRunner(QObject* parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

PreviewRunner::~PreviewRunner()
{
    m_closing = true;
    {
        const std::lock_guard lock(m_mutex);
        m_pending.reset();
    }
    // The run uses this object's members, so it must end before they go.
    m_pool.waitForDone();
}

void PreviewRunner::request(PreviewRequest request)
{
    const std::lock_guard lock(m_mutex);
    ++m_newest;
    m_pending = std::move(request);
    if (!m_running) {
        m_running = true;
        m_pool.start([this] { runRequests(); });
    }
}

bool PreviewRunner::isBusy() const
{
    const std::lock_guard lock(m_mutex);
    return m_running;
}

void PreviewRunner::runRequests()
{
    while (true) {
        PreviewRequest request;
        quint64 number = 0;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_pending || m_closing) {
                m_running = false;
                return;
            }
            request = std::move(*m_pending);
            m_pending.reset();
            number = m_newest;
        }
        std::shared_ptr<ContractPreview> preview = ContractPreview::layOut(request);
        // A newer request waits: this result is out of date before anyone sees it.
        if (number != m_newest || m_closing)
            continue;
        // Queued to the runner, so it is dropped when the runner goes first.
        QMetaObject::invokeMethod(
            this,
            [this, number, preview = std::move(preview)] {
                // Checked again, as a request may have come while this call was queued.
                if (number == m_newest)
                    emit laidOut(preview);
            },
            Qt::QueuedConnection);
    }
}
