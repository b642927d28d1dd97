/*
 * Sends ICMP echo requests and collects the replies by polling, without blocking the caller.
 * start() sends the packet and queues a Pending entry that shares its request with the caller;
 * step() runs receive() on each entry and drops those answered or expired. A start that fails
 * returns a request with no entry behind it, so nothing here completes it later.
 */
#include <pitstop/platform/desktop/IcmpPing.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace pitstop {

namespace {

// Adds the data as big-endian 16-bit words, an odd last byte counting as the high half of a word,
// and returns the complement; the caller must store it high byte first.
std::uint16_t checksum(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += std::uint32_t(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += std::uint32_t(data[size - 1] << 8);
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
}

}

IcmpPing::IcmpPing(double give_up)
    : give_up_(give_up)
{
}

IcmpPing::~IcmpPing()
{
    for (auto& p : pending_)
        ::close(p.fd);
}

PingRequestRef IcmpPing::start(std::string_view ipv4_address)
{
    auto request = std::make_shared<PingRequest>();
    sockaddr_in to {};
    to.sin_family = AF_INET;
    std::string text(ipv4_address);
    if (inet_pton(AF_INET, text.c_str(), &to.sin_addr) != 1)
        return request;

    Pending p;
    p.request = request;
    p.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (p.fd < 0) {
        p.fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        p.raw = true;
    }
    if (p.fd < 0)
        return request;
    p.sequence = next_sequence_++;
    p.id = std::uint16_t(::getpid() ^ p.sequence);

    std::uint8_t packet[16] = {};
    packet[0] = ICMP_ECHO;
    packet[4] = std::uint8_t(p.id >> 8);
    packet[5] = std::uint8_t(p.id);
    packet[6] = std::uint8_t(p.sequence >> 8);
    packet[7] = std::uint8_t(p.sequence);
    std::memcpy(packet + 8, "pitstop!", 8);
    // The sum covers its own field, so bytes 2 and 3 must still be zero here.
    std::uint16_t sum = checksum(packet, sizeof packet);
    packet[2] = std::uint8_t(sum >> 8);
    packet[3] = std::uint8_t(sum);

    p.sent = std::chrono::steady_clock::now();
    if (::sendto(p.fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
        ::close(p.fd);
        return request;
    }
    // From here the entry owns the socket, and step() or the destructor closes it; Pending itself
    // does not.
    pending_.push_back(std::move(p));
    return request;
}

bool IcmpPing::receive(Pending& p)
{
    std::uint8_t buffer[1500];
    for (;;) {
        ssize_t n = ::recv(p.fd, buffer, sizeof buffer, 0);
        // No packet waiting and a real error are treated alike: the entry stays until it expires.
        if (n < 0)
            return false;
        const std::uint8_t* icmp = buffer;
        std::size_t size = std::size_t(n);
        if (p.raw) {
            // A raw socket hands over the IP header too, and sees every ICMP packet of the host.
            if (size < 20)
                continue;
            // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes.
            std::size_t header = std::size_t(buffer[0] & 0x0F) * 4;
            if (size < header + 8)
                continue;
            icmp += header;
            size -= header;
        }
        if (size < 8 || icmp[0] != ICMP_ECHOREPLY)
            continue;
        std::uint16_t sequence = std::uint16_t(icmp[6] << 8 | icmp[7]);
        std::uint16_t id = std::uint16_t(icmp[4] << 8 | icmp[5]);
        // The kernel rewrites the id of a datagram socket's echo and matches replies to it itself.
        if (sequence != p.sequence || (p.raw && id != p.id))
            continue;
        auto elapsed = std::chrono::steady_clock::now() - p.sent;
        p.request->time_ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        p.request->done = true;
        return true;
    }
}

void IcmpPing::step()
{
    auto now = std::chrono::steady_clock::now();
    std::erase_if(pending_, [&](Pending& p) {
        // Reading comes first, so a reply already waiting counts even when the limit has passed.
        bool finished = receive(p) || std::chrono::duration<double>(now - p.sent).count() > give_up_;
        if (finished)
            ::close(p.fd);
        return finished;
    });
}

}
