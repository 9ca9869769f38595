// The threads of one quantising call. A job is cut into numbered parts; the workers and the
// calling thread each take the next part not yet taken until none is left. Which thread runs
// which part varies from run to run, so a part's result depends only on its number, and the
// caller combines the parts' results in their order: the outcome is the same for every
// thread count.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quantiser {

class WorkerPool {
 public:
  // `threads` in all, the caller's included (at least 1: the caller alone). Fewer when the
  // system will not start more.
  explicit WorkerPool(int threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  int Size() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls work(part, worker) once for every part in 0..parts-1 and returns when all are done;
  // `worker` (0..size()-1, 0 the caller) names the thread, for scratch space of its own. The
  // first exception a part throws is thrown here, once every thread has stopped.
  void Run(std::size_t parts, const std::function<void(std::size_t part, int worker)>& work);

 private:
  void Serve(int worker);
  void TakeParts(int worker);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable finished_;
  // Guarded by mutex_:
  const std::function<void(std::size_t, int)>* work_ = nullptr;
  std::size_t parts_ = 0;
  std::size_t next_part_ = 0;
  std::size_t generation_ = 0;  // one more for every job, so a worker sees each job once
  int busy_ = 0;                // workers still in the current job
  bool stopping_ = false;
  std::exception_ptr failure_;
};

}  // namespace quantiser
