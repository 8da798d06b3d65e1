/*
 * CString holds its text in a std::string and gives it the accessors and comparisons that command
 * execution uses, and CStringArray keeps CStrings in a vector whose indexed access is
 * bounds-checked.
 */
#pragma once

#include <string>
#include <vector>

// The host's 8-bit string types, in which command execution exchanges text.
// Only what the execution interface needs; text is in the local 8-bit encoding.
class CString
{
public:
    CString() = default;
    // A null pointer becomes empty text, so GetString never returns null.
    CString(const char* text)
        : text_(text ? text : "")
    {}
    CString(std::string text)
        : text_(std::move(text))
    {}

    // Counts bytes of the 8-bit text, not characters.
    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    const char* GetString() const { return text_.c_str(); }
    operator const char*() const { return text_.c_str(); }

    bool operator==(const CString& other) const { return text_ == other.text_; }
    bool operator!=(const CString& other) const { return text_ != other.text_; }

private:
    std::string text_;
};

class CStringArray
{
public:
    int GetSize() const { return static_cast<int>(items_.size()); }
    // A negative size empties the array instead of converting to a huge unsigned count; growing
    // appends empty strings.
    void SetSize(int size) { items_.resize(size > 0 ? static_cast<std::size_t>(size) : 0); }
    void RemoveAll() { items_.clear(); }
    int Add(const CString& item)
    {
        items_.push_back(item);
        return GetSize() - 1;
    }
    // A negative index converts to a huge unsigned value, so at() throws std::out_of_range for it
    // as for any index past the end.
    const CString& GetAt(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    void SetAt(int index, const CString& item) { items_.at(static_cast<std::size_t>(index)) = item; }
    CString& operator[](int index) { return items_.at(static_cast<std::size_t>(index)); }
    const CString& operator[](int index) const { return GetAt(index); }

private:
    std::vector<CString> items_;
};
