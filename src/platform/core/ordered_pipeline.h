#pragma once

// Numbered jobs through two stages with several jobs in flight: `prepare`
// runs one job at a time in the order the jobs were submitted (readers that
// only go forwards live here), `make` runs up to `width` jobs at once, and
// the answers come back one at a time in submission order. At most
// `capacity` jobs are between submit and answer, so what the stages hold
// (prepared inputs, made results) is bounded by the capacity, whatever the
// answers' receiver does.
//
// A cancel starts a new generation: jobs of older generations skip the
// stages they have not reached and are answered with no result, still in
// order, still exactly once. Answers run on the pool's threads, never under
// the pipeline's lock, so an answer may submit the next job.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/serial_queue.h"
#include "platform/core/worker_pool.h"

namespace qf {

template <class Job, class Prepared, class Result>
class OrderedPipeline {
public:
    using Prepare = std::function<Prepared(const Job&)>;
    // Null when the job has no result (a failure).
    using Make = std::function<std::optional<Result>(const Job&, Prepared&&)>;
    // The result, or none when the job failed or was cancelled.
    using Answer = std::function<void(Job&&, std::optional<Result>&&)>;

    OrderedPipeline(const std::string& name, int width, int capacity, Prepare prepare, Make make, Answer answer)
        : state_(std::make_shared<State>(name, width, capacity)) {
        state_->prepare = std::move(prepare);
        state_->make = std::move(make);
        state_->answer = std::move(answer);
    }
    // Cancels what is in flight without waiting: jobs left hold the state and
    // are still answered (as cancelled).
    ~OrderedPipeline() { cancel(); }
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    // Takes a job of the current generation; false (and the job is not
    // taken) when `capacity` jobs are already in flight.
    bool submit(Job job) {
        std::uint64_t sequence = 0;
        {
            std::lock_guard hold(state_->lock);
            if (static_cast<int>(state_->inFlight.size()) >= state_->capacity) return false;
            sequence = state_->nextSequence++;
            state_->inFlight.emplace(sequence, Slot{state_->generation, std::move(job), std::nullopt, false});
        }
        state_->prepareQueue.async([state = state_, sequence] { state->runPrepare(state, sequence); });
        return true;
    }

    // Starts a new generation; what was submitted before is answered as cancelled.
    std::uint64_t cancel() {
        std::lock_guard hold(state_->lock);
        return ++state_->generation;
    }
    std::uint64_t generation() const {
        std::lock_guard hold(state_->lock);
        return state_->generation;
    }
    // Jobs submitted and not yet answered, of any generation.
    int inFlight() const {
        std::lock_guard hold(state_->lock);
        return static_cast<int>(state_->inFlight.size());
    }
    int capacity() const { return state_->capacity; }
    int width() const { return state_->makeQueue.width(); }
    // Waits until every job submitted so far has been answered. Not from an answer.
    void drain() {
        std::unique_lock hold(state_->lock);
        state_->idle.wait(hold, [&] { return state_->inFlight.empty() && !state_->answering; });
    }

private:
    struct Slot {
        std::uint64_t generation = 0;
        Job job;
        std::optional<Result> result;
        bool finished = false;
    };

    struct State {
        State(const std::string& name, int width, int capacity)
            : capacity(std::max(1, capacity)),
              prepareQueue(name + ".prepare"),
              makeQueue(name + ".make", std::max(1, width)) {}

        std::mutex lock;
        std::condition_variable idle;
        std::uint64_t generation = 1;
        std::uint64_t nextSequence = 0;
        std::map<std::uint64_t, Slot> inFlight;  // by sequence
        bool answering = false;
        const int capacity;
        Prepare prepare;
        Make make;
        Answer answer;
        SerialQueue prepareQueue;
        WorkQueue makeQueue;

        // The job of a sequence when it is still current; none (and the job
        // finished without a result) when its generation has passed.
        std::optional<Job> current(const std::shared_ptr<State>& self, std::uint64_t sequence) {
            {
                std::lock_guard hold(lock);
                auto it = inFlight.find(sequence);
                if (it == inFlight.end()) return std::nullopt;
                if (it->second.generation == generation) return it->second.job;
            }
            finish(self, sequence, std::nullopt);
            return std::nullopt;
        }

        void runPrepare(const std::shared_ptr<State>& self, std::uint64_t sequence) {
            auto job = current(self, sequence);
            if (!job) return;
            std::shared_ptr<Prepared> prepared;
            try {
                prepared = std::make_shared<Prepared>(prepare(*job));
            } catch (const std::exception&) {
                finish(self, sequence, std::nullopt);
                return;
            }
            makeQueue.async([self, sequence, prepared = std::move(prepared)]() mutable {
                self->runMake(self, sequence, std::move(prepared));
            });
        }

        void runMake(const std::shared_ptr<State>& self, std::uint64_t sequence, std::shared_ptr<Prepared> prepared) {
            auto job = current(self, sequence);
            if (!job) return;
            std::optional<Result> result;
            try {
                result = make(*job, std::move(*prepared));
            } catch (const std::exception&) {
                result.reset();
            }
            // The inputs go as soon as the result is made, not when it is answered.
            prepared.reset();
            finish(self, sequence, std::exchange(result, std::nullopt));
        }

        void finish(const std::shared_ptr<State>&, std::uint64_t sequence, std::optional<Result> result) {
            std::unique_lock hold(lock);
            auto it = inFlight.find(sequence);
            if (it == inFlight.end()) return;
            it->second.result = std::exchange(result, std::nullopt);
            it->second.finished = true;
            // One thread answers at a time, oldest first; another finishing
            // meanwhile leaves its answer to it.
            if (answering) return;
            answering = true;
            while (!inFlight.empty() && inFlight.begin()->second.finished) {
                // The slot stays counted until its answer returns, so what
                // the answer holds is within the capacity too.
                const auto head = inFlight.begin()->first;
                Slot& slot = inFlight.begin()->second;
                Job job = std::move(slot.job);
                std::optional<Result> out = std::move(slot.result);
                slot.result.reset();
                if (slot.generation != generation) out.reset();
                hold.unlock();
                if (answer) answer(std::move(job), std::move(out));
                out.reset();
                hold.lock();
                inFlight.erase(head);
            }
            answering = false;
            idle.notify_all();
        }
    };

    std::shared_ptr<State> state_;
};

}  // namespace qf
