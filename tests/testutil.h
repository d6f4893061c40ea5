#pragma once

#include "text.h"

#include <QString>
#include <QTemporaryDir>
#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace quorvella::test {

inline Text T(std::u32string_view s) { return Text(s); }

// Lowercased UTF-8 of a text, for readable failure messages.
inline std::string utf8(const Text &t) { return toQString(t).toStdString(); }

// A test name made of a case's text: letters and digits kept, the rest '_'.
inline std::string caseName(size_t index, std::u32string_view text)
{
    std::string name = "case" + std::to_string(index) + "_";
    for (char32_t c : text.substr(0, 24))
        name += (c < 128 && std::isalnum(static_cast<int>(c))) ? static_cast<char>(c) : '_';
    return name;
}

class TempFiles
{
public:
    TempFiles() { EXPECT_TRUE(dir_.isValid()); }
    QString path(const QString &name) const { return dir_.filePath(name); }
    QString write(const QString &name, const std::string &bytes) const
    {
        const QString p = path(name);
        std::ofstream out(p.toStdString(), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

private:
    QTemporaryDir dir_;
};

} // namespace quorvella::test
