// Frees plain records on a worker thread instead of the caller's.
//
// A map node holds every record its file gave (tile layers, tilesets, object groups with every
// object's properties): tens of thousands of small heap blocks for a crowded map. Freeing them
// where the node dies would cost the frame that drops it; handing them over costs a move and a
// queue push instead.
//
// Only values that own nothing but heap memory may be handed over (text, numbers, containers
// of them): no reference counts, no scene nodes, nothing another thread may still read. The
// caller gives up the value by moving it in; what is left behind is empty.
//
// Life cycle: the worker starts on the first hand-over and is never stopped; a value still
// queued when the process exits is left to the system. When no thread can be started, values
// are freed on the caller's thread, as they would have been without the hand-over.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
struct ReleasePayload {
    virtual ~ReleasePayload() = default;
};
}  // namespace detail

class BackgroundRelease {
public:
    // Takes `value` and frees it on the worker, after every value handed over before it.
    template <class T>
    static void release(T&& value) {
        static_assert(!std::is_lvalue_reference_v<T>, "move the value in: release(std::move(value))");
        handOver(std::make_unique<Held<std::remove_cvref_t<T>>>(std::forward<T>(value)));
    }
    // Returns once every value handed over before the call is freed.
    static void drain();

private:
    template <class T>
    struct Held final : detail::ReleasePayload {
        explicit Held(T&& v) : value(std::move(v)) {}
        T value;
    };
    static void handOver(std::unique_ptr<detail::ReleasePayload> payload);
};

}  // namespace engine
