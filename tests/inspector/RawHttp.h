/*
 * Writes a request as text, sends it over a loopback TCP socket and parses the reply into status,
 * headers and body. exchange does this on a new connection for each request; a test that needs the
 * socket to stay open uses RawConnection itself, calling send before read. A failed connect, or a
 * reply that ends before its headers do, shows as status 0.
 */
#pragma once
// A few bytes of HTTP by hand, so a test controls every header (Host, Origin) and can hold a connection
// open (event streams).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <utility>

namespace pitstop::test {

struct RawResponse {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

class RawConnection {
public:
    explicit RawConnection(int port, int timeout_seconds = 5)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Bounds each single recv and not the whole reply, so a server that keeps sending can hold
        // a reader longer than this.
        timeval timeout { timeout_seconds, 0 };
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            // Marks the connection as unusable: send returns false, closed_by_server returns true
            // and the destructor closes nothing.
            fd_ = -1;
        }
    }
    ~RawConnection()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The object owns its descriptor; a copy would close it a second time.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (fd_ >= 0 && sent < bytes.size()) {
            // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // write to a closed connection into an error instead of a SIGPIPE, which would end the
            // test program.
            auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return fd_ >= 0;
    }

    // Reads the status line and headers; with `whole_body`, the body of Content-Length bytes too.
    RawResponse read(bool whole_body = true)
    {
        RawResponse response;
        std::string data;
        char buffer[4096];
        std::size_t end;
        // The blank line may arrive split over two receives, so all the data so far is searched
        // each time.
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                return response;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        auto head = data.substr(0, end);
        // What follows the four bytes of the blank line is already the start of the body.
        data.erase(0, end + 4);
        auto space = head.find(' ');
        // In "HTTP/1.1 200 OK" the space is at 8, so the three characters from 9 give 200.
        response.status = std::stoi(head.substr(space + 1, 3));
        // at stands on the line break before a header, which skips the status line. The last
        // header has no break after it, so it runs to the end of head.
        for (auto at = head.find("\r\n"); at != std::string::npos;) {
            auto next = head.find("\r\n", at + 2);
            auto line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
            auto colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (auto& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                auto value = line.substr(colon + 1);
                response.headers[name] = value.substr(value.find_first_not_of(' ') == std::string::npos ? value.size() : value.find_first_not_of(' '));
            }
            at = next;
        }
        if (!whole_body)
            return response;
        // Without a Content-Length the body is just what arrived along with the headers.
        std::size_t length = 0;
        if (auto it = response.headers.find("content-length"); it != response.headers.end())
            length = std::stoul(it->second);
        while (data.size() < length) {
            auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        response.body = data;
        return response;
    }

    // Whether the server closes the connection within the receive timeout (after whatever it still sends).
    bool closed_by_server()
    {
        char buffer[4096];
        for (;;) {
            if (fd_ < 0)
                return true;
            auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero is an orderly close and other errors a broken connection; EAGAIN means the
            // timeout passed with the connection still open.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            if (n < 0)
                return false;
        }
    }

private:
    int fd_ = -1;
};

struct RawRequest {
    std::string method = "GET";
    std::string target = "/api/state";
    std::map<std::string, std::string> headers;
    std::string body;
};

inline std::string raw_bytes(const RawRequest& request)
{
    std::string out = request.method + " " + request.target + " HTTP/1.1\r\n";
    for (const auto& [name, value] : request.headers)
        out += name + ": " + value + "\r\n";
    // A POST states its length even when the body is empty, as "Content-Length: 0".
    if (request.method == "POST")
        out += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n" + request.body;
    return out;
}

inline RawResponse exchange(int port, const RawRequest& request)
{
    RawConnection connection(port);
    connection.send(raw_bytes(request));
    return connection.read();
}

}
