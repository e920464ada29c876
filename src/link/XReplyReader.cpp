#include "XReplyReader.h"

#include <cstring>

namespace mdlvr::xreply {

namespace {

constexpr std::size_t ReplyHeader = 32; // every reply's fixed part
constexpr std::size_t SetupHeader = 8;

} // namespace

Bytes Bytes::OfReply(const void* reply) {
    if (!reply)
        return {};
    const auto* r = static_cast<const xcb_generic_reply_t*>(reply);
    return Bytes(reply, ReplyHeader + std::size_t{r->length} * 4);
}

Bytes Bytes::OfSetup(const xcb_setup_t* setup) {
    if (!setup)
        return {};
    return Bytes(setup, SetupHeader + std::size_t{setup->length} * 4);
}

std::optional<std::uint8_t> Bytes::u8(std::size_t offset) const {
    if (!fits(offset, 1))
        return std::nullopt;
    return data_[offset];
}

std::optional<std::uint16_t> Bytes::u16(std::size_t offset) const {
    if (!fits(offset, 2))
        return std::nullopt;
    std::uint16_t v;
    std::memcpy(&v, data_ + offset, sizeof v); // the connection's byte order is the machine's
    return v;
}

std::optional<std::uint32_t> Bytes::u32(std::size_t offset) const {
    if (!fits(offset, 4))
        return std::nullopt;
    std::uint32_t v;
    std::memcpy(&v, data_ + offset, sizeof v);
    return v;
}

std::optional<std::span<const std::uint8_t>> Bytes::span(std::size_t offset, std::size_t n) const {
    if (!fits(offset, n))
        return std::nullopt;
    return std::span<const std::uint8_t>(data_ + offset, n);
}

std::optional<Property> ReadProperty(const xcb_get_property_reply_t* reply) {
    const Bytes b = Bytes::OfReply(reply);
    const auto format = b.u8(1);
    const auto type = b.u32(8);
    const auto count = b.u32(16); // value_len, in items of the format
    if (!format || !type || !count)
        return std::nullopt;
    if (*format != 0 && *format != 8 && *format != 16 && *format != 32)
        return std::nullopt;
    const std::uint64_t bytes = std::uint64_t{*count} * (*format / 8);
    if (*format == 0 && *count != 0)
        return std::nullopt;
    if (bytes > b.size())
        return std::nullopt;
    const auto value = b.span(ReplyHeader, static_cast<std::size_t>(bytes));
    if (!value)
        return std::nullopt;
    return Property{*type, *format, *value};
}

std::vector<std::uint32_t> Words(const Property& property) {
    std::vector<std::uint32_t> words;
    if (property.format != 32)
        return words;
    words.resize(property.value.size() / 4);
    if (!words.empty())
        std::memcpy(words.data(), property.value.data(), words.size() * 4);
    return words;
}

std::optional<std::vector<std::uint32_t>> ReadChildren(const xcb_query_tree_reply_t* reply) {
    const Bytes b = Bytes::OfReply(reply);
    const auto count = b.u16(16); // children_len
    if (!count)
        return std::nullopt;
    const auto children = b.span(ReplyHeader, std::size_t{*count} * 4);
    if (!children)
        return std::nullopt;
    std::vector<std::uint32_t> windows(*count);
    if (!windows.empty())
        std::memcpy(windows.data(), children->data(), children->size());
    return windows;
}

std::optional<std::uint32_t> ReadClientPid(const xcb_res_query_client_ids_reply_t* reply) {
    const Bytes b = Bytes::OfReply(reply);
    const auto count = b.u32(8); // num_ids
    if (!count)
        return std::nullopt;
    // Each id: the client and mask asked about, the value's length in bytes, the value.
    std::size_t at = ReplyHeader;
    std::optional<std::uint32_t> pid;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto mask = b.u32(at + 4);
        const auto length = b.u32(at + 8);
        if (!mask || !length || *length % 4 != 0 || !b.fits(at + 12, *length))
            return std::nullopt;
        if (!pid && (*mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && *length >= 4)
            pid = b.u32(at + 12);
        at += 12 + std::size_t{*length};
    }
    return pid.value_or(0);
}

std::optional<std::uint32_t> ReadRoot(const xcb_setup_t* setup, int screen) {
    const Bytes b = Bytes::OfSetup(setup);
    const auto vendorLength = b.u16(24);
    const auto screens = b.u8(28);
    const auto formats = b.u8(29);
    if (!vendorLength || !screens || !formats || screen < 0 || screen >= *screens)
        return std::nullopt;
    // The vendor's name (padded to four bytes), the pixmap formats (8 bytes each), the screens.
    std::size_t at = 40 + (std::size_t{*vendorLength} + 3) / 4 * 4 + std::size_t{*formats} * 8;
    for (int s = 0;; ++s) {
        const auto root = b.u32(at);
        const auto depths = b.u8(at + 39);
        if (!root || !depths || !b.fits(at, 40))
            return std::nullopt;
        if (s == screen)
            return root;
        at += 40;
        for (unsigned d = 0; d < *depths; ++d) {
            const auto visuals = b.u16(at + 2);
            if (!visuals || !b.fits(at, 8 + std::size_t{*visuals} * 24))
                return std::nullopt;
            at += 8 + std::size_t{*visuals} * 24;
        }
    }
}

} // namespace mdlvr::xreply
