#pragma once

#include "store/Result.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class Store;

// What changed in the contract types, as other connections hear of it.
enum class ContractTypeChange {
    List, // a type was made or removed
    Rows, // a type's rows (its questions, answers or body texts) were written
};

// Tells the other connections to the store, once the transaction the caller holds commits, that
// contract type `type` changed: on a server by a notification on the store's channel (sent again
// in the same transaction, the engine delivers it once); a store file needs nothing, its engine
// counts the commit. Rolled back, nothing is told.
Result<void> announceContractTypeChange(Store& store, ContractTypeChange change,
                                        const QString& type);

// Watches one store for changes to its contract types that other connections commit (another
// window's program, another workstation) and signals them, within about a second: on a server
// through the engine's notifications, on a store file by reading the engine's change counter on a
// timer. The changes this program makes on the store's own connection are not signalled: the
// windows that made them know. It follows the store when it is closed and opened again (a
// restore, another store chosen), and then signals that everything may have changed.
class StoreWatcher : public QObject {
    Q_OBJECT

public:
    explicit StoreWatcher(Store& store, QObject* parent = nullptr);
    ~StoreWatcher() override;

    // Starts watching, looking every `milliseconds`: the counter of a store file is read that
    // often, and a server's connection checked. Until then nothing is signalled.
    void start(int milliseconds = 500);
    void stop();
    bool isWatching() const { return m_timer.isActive(); }

    // Looks at once, rather than at the next tick.
    void lookNow();

signals:
    // Contract types may have been made or removed.
    void contractTypesChanged();
    // The rows of contract type `type` may have changed, or the type may have been made or
    // removed. An empty `type` means any type: a store file's counter does not say which.
    void contractTypeChanged(const QString& type);

private:
    void follow();
    void noticeArrived(const QString& text, bool ownCommit);
    void everythingChanged();

    Store& m_store;
    QTimer m_timer;
    // The connection watched; 0 before the first look or while the store is closed.
    quint64 m_connection = 0;
    // The change counter as last read (a store file).
    std::optional<qint64> m_counter;
};
