#pragma once
// The one reader of what an X server answers. A server is the user's own program (any of their
// clients, or a server of their making), so nothing it says is believed: every count in a
// reply is checked against the bytes the reply really has before anything is read, and a reply
// that does not add up reads as nothing at all (nullopt), which the lookup takes as a failure.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>
#include <xcb/res.h>
#include <xcb/xcb.h>

namespace mdlvr::xreply {

// Bytes read only within their bounds: each access says whether it fit.
class Bytes {
public:
    Bytes() = default;
    Bytes(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(data ? size : 0) {}
    // A reply as libxcb received it: its 32 bytes and `length` four-byte words more.
    static Bytes OfReply(const void* reply);
    // The server's setup: its 8 bytes and `length` words more.
    static Bytes OfSetup(const xcb_setup_t* setup);

    std::size_t size() const { return size_; }
    bool fits(std::size_t offset, std::size_t n) const {
        return offset <= size_ && n <= size_ - offset;
    }
    std::optional<std::uint8_t> u8(std::size_t offset) const;
    std::optional<std::uint16_t> u16(std::size_t offset) const;
    std::optional<std::uint32_t> u32(std::size_t offset) const;
    // n bytes from offset; nullopt when they are not all there.
    std::optional<std::span<const std::uint8_t>> span(std::size_t offset, std::size_t n) const;

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// A GetProperty answer: the value's type, format (8, 16, 32; 0 for no such property) and bytes.
struct Property {
    std::uint32_t type = 0;
    std::uint8_t format = 0;
    std::span<const std::uint8_t> value;
};
std::optional<Property> ReadProperty(const xcb_get_property_reply_t* reply);
// A property of 32-bit items (a window list, a pid) as numbers.
std::vector<std::uint32_t> Words(const Property& property);

// The children a QueryTree answer names.
std::optional<std::vector<std::uint32_t>> ReadChildren(const xcb_query_tree_reply_t* reply);

// The pid of the client an X-Resource QueryClientIds answer names (the first id with a local
// client pid); 0 when it names none.
std::optional<std::uint32_t> ReadClientPid(const xcb_res_query_client_ids_reply_t* reply);

// The root window of screen `screen` in the server's setup.
std::optional<std::uint32_t> ReadRoot(const xcb_setup_t* setup, int screen);

} // namespace mdlvr::xreply
