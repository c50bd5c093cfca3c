#pragma once
// Internal: the animation transactions behind UIView's block animations.

#include "uikit/UIView.h"

#include <functional>
#include <memory>
#include <vector>

namespace uikit {

// One call of animateWithDuration...: the property animations its block started, counted so the
// completion runs exactly once, when the last of them has ended or been interrupted. The
// transaction does not own its views; a view that goes away takes its animations with it.
struct Transaction {
    double start = 0, delay = 0, duration = 0;
    unsigned options = 0;
    Curve curve = Curve::EaseInOut;
    std::function<void(BOOL)> completion;
    std::vector<UIView*> views;
    int outstanding = 0;
    bool open = true;         // the animations block is still running
    bool interrupted = false;
    bool finished = false;
    uint64_t timer = 0;

    // A property animation of `view` belonging to this transaction ended early.
    static void interruptOne(const std::shared_ptr<Transaction>& txn);
};

// The transaction whose animations block is running now, or null.
std::shared_ptr<Transaction> currentTransaction();
void forgetView(Transaction& txn, UIView* view);

}  // namespace uikit
