#pragma once

// What a change made at another workstation did to the contract type an editor shows, as the
// editor finds it when told of the change (StoreWatcher): it compares what it read with what the
// store holds now.
enum class OutsideChange {
    None,    // what the editor shows is still what the store holds
    Changed, // the type's rows on show differ from the store's
    Deleted, // the type on show is gone: nothing can be saved to it
};
