#pragma once

#include <functional>
#include <memory>

namespace shared {

// What the error dialog's accounting road needs of the accounting inconsistency list. The list itself
// belongs to the form framework, which registers its factory when the library starts; until then (or when
// none is registered) the road records and clears the inconsistencies without showing a list.
class InconsistencyScreen {
public:
    virtual ~InconsistencyScreen() = default;
    // Closes and reopens the list of inconsistencies; answers how many rows it holds.
    virtual int reopenList() = 0;
    virtual void showModal() = 0;
    // Destroys the screen once control returns to the message loop.
    virtual void scheduleDestruction() = 0;

    using Factory = std::function<std::unique_ptr<InconsistencyScreen>()>;
    // Where the accounting inconsistency list is created.
    static void setFactory(Factory factory);
    static std::unique_ptr<InconsistencyScreen> create();
};

} // namespace shared
