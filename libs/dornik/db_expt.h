#pragma once
// Thrown by the storage layer when a file that was opened cannot be
// positioned or read. Never leaves the library: the store manager turns it
// into a result code.
#include <exception>
#include <string>

namespace dornik {

class CDBExpt : public std::exception {
public:
    CDBExpt(std::string operation, std::string path, int line)
        : m_Operation(std::move(operation)), m_Path(std::move(path)), m_Line(line) {
        if (m_Operation.size() > 255) m_Operation.resize(255);
        if (m_Path.size() > 255) m_Path.resize(255);
        m_What = m_Operation + ": " + m_Path;
    }
    const char* what() const noexcept override { return m_What.c_str(); }
    const std::string& Operation() const { return m_Operation; }
    const std::string& Path() const { return m_Path; }
    int Line() const { return m_Line; }
    int Code() const { return 0; }

private:
    std::string m_Operation;
    std::string m_Path;
    int m_Line;
    std::string m_What;
};

#define DB_THROW(op, path) throw ::dornik::CDBExpt((op), (path), __LINE__)

}  // namespace dornik
