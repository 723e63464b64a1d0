#pragma once

#include "../../Application/Store/TorrentStoreFixture.h"

#include <memory>

namespace vx::test {

// A task window's presenter over a store of the test's own. The presenter and
// its window go first; the store settles and goes after them.
template <typename Presenter>
class TaskWindowTest : public TorrentStoreTest {
protected:
    void TearDown() override
    {
        presenter.reset();
        if (store)
            settleAndRelease(store);
        TorrentStoreTest::TearDown();
    }

    // Makes and starts the store; a store without a running session fails.
    void startRunningStore()
    {
        store = makeStore();
        startAndSettle(*store);
        ASSERT_TRUE(store->isSessionRunning());
    }

    std::unique_ptr<TorrentStore> store;
    std::unique_ptr<Presenter> presenter;
};

} // namespace vx::test
