/*
 * Run publishes a job's fields under the mutex, wakes the threads waiting in Serve and then works
 * beside them in TakeParts, where a shared counter hands out part numbers. It returns once the
 * last worker has counted itself out of the job. The mutex is released while a part's work runs,
 * so parts overlap. One set of fields describes the current job, so a second Run must not begin
 * before the first returns.
 */
#include "quantiser/worker_pool.h"

#include <system_error>

namespace quantiser {

WorkerPool::WorkerPool(int threads) {
  for (int worker = 1; worker < threads; ++worker) {
    try {
      workers_.emplace_back([this, worker] { Serve(worker); });
    } catch (const std::system_error&) {
      break;  // the parts are shared by those that did start
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& thread : workers_) thread.join();
}

void WorkerPool::Run(std::size_t parts, const std::function<void(std::size_t part, int worker)>& work) {
  if (parts == 0) return;
  if (workers_.empty() || parts == 1) {
    for (std::size_t part = 0; part < parts; ++part) work(part, 0);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    work_ = &work;
    parts_ = parts;
    next_part_ = 0;
    failure_ = nullptr;
    busy_ = static_cast<int>(workers_.size());
    ++generation_;
  }
  start_.notify_all();
  TakeParts(0);
  std::exception_ptr failure;
  {
    // Every worker passes through every job, so none is still in this one when the next starts.
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
    failure = failure_;
  }
  if (failure) std::rethrow_exception(failure);
}

void WorkerPool::Serve(int worker) {
  std::size_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    // The predicate looks at state, not at the wakeup itself: a job published while this worker
    // was elsewhere still shows as a changed generation.
    start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    lock.unlock();
    TakeParts(worker);
    lock.lock();
    if (--busy_ == 0) finished_.notify_one();
  }
}

void WorkerPool::TakeParts(int worker) {
  for (;;) {
    std::size_t part;
    const std::function<void(std::size_t, int)>* work;
    {
      const std::lock_guard lock(mutex_);
      // A recorded failure ends the handing out early: parts not yet taken are dropped, while
      // those already running finish.
      if (next_part_ >= parts_ || failure_) return;
      part = next_part_++;
      work = work_;
    }
    try {
      (*work)(part, worker);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }
}

}  // namespace quantiser
