#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why an operation on the store or on a file did not succeed: the engine's or the system's own
// text and, where a file is involved, its path. Operations never show it; the window or the
// command line that called them turns it into a message for the user.
//
// `kind` tells a store held by another program (a lock that did not clear in time: the same
// operation may well succeed later) from every other failure, so that callers can offer to try
// again instead of calling the file unusable. With several workstations on one store, it also
// tells a row another connection has just written under the same key (DuplicateKey) and a table
// another connection has just dropped (MissingTable), so that callers can say what happened. A
// store file that the engine finds malformed, truncated or not a database at all is DamagedStore:
// it cannot be used until it is restored, however often it is tried. A save that found the rows
// or the profile it was to replace no longer as its editor read them, because another
// workstation has changed them since, is ChangedElsewhere: it wrote nothing, and trying again
// would only overwrite the other workstation's change. A few more causes are told apart so that
// the user can be told in plain words what to do: a file or folder that can only be read
// (ReadOnly), a full disk (DiskFull), a server that cannot be reached (ServerUnreachable) and
// one that refuses the user access (PermissionDenied).
struct Failure {
    enum class Kind {
        Other,
        StoreBusy,
        DuplicateKey,
        MissingTable,
        DamagedStore,
        ChangedElsewhere,
        ReadOnly,
        DiskFull,
        ServerUnreachable,
        PermissionDenied
    };

    QString message;
    QString file;
    Kind kind = Kind::Other;

    bool isStoreBusy() const { return kind == Kind::StoreBusy; }
    bool isDuplicateKey() const { return kind == Kind::DuplicateKey; }
    bool isMissingTable() const { return kind == Kind::MissingTable; }
    bool isDamagedStore() const { return kind == Kind::DamagedStore; }
    bool isChangedElsewhere() const { return kind == Kind::ChangedElsewhere; }

    friend bool operator==(const Failure&, const Failure&) = default;
};

// The outcome of a store or file operation: the value it made, or the Failure that stopped it.
// A Result is true when the operation succeeded, whatever its value: a Result<bool> holding false
// is true, so read *result for the answer.
//
//     Result<QStringList> names = savedContractNames(store);
//     if (!names)
//         return showError(names.failure().message);
//     use(*names);
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_outcome(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_outcome(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_outcome.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only valid when ok().
    T& value() & { return std::get<0>(m_outcome); }
    const T& value() const& { return std::get<0>(m_outcome); }
    T&& value() && { return std::get<0>(std::move(m_outcome)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, or `fallback` when the operation failed.
    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

    // Why it failed; only valid when !ok().
    const Failure& failure() const { return std::get<1>(m_outcome); }

private:
    std::variant<T, Failure> m_outcome;
};

// The outcome of an operation that makes no value: success, or the Failure that stopped it.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }

    // Why it failed; only valid when !ok().
    const Failure& failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

// Success of an operation that makes no value: `return success();`.
inline Result<void> success()
{
    return {};
}
