// Reading a PE32 file's sections and import tables from its bytes, and writing them back.
#include "tests/binary/pe_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace pe {
namespace {

constexpr std::uint32_t kImportDirectory = 1;
constexpr std::uint32_t kOrdinalFlag = 0x80000000u;
constexpr std::uint32_t kDescriptorSize = 20;
// No real table comes near this many entries; a longer run is garbage, not imports.
constexpr std::uint32_t kMostEntries = 1u << 16;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::uint32_t File::word(std::uint32_t at) const {
    if (at > bytes_.size() || bytes_.size() - at < 4) return 0;
    return bytes_[at] | (bytes_[at + 1] << 8) | (bytes_[at + 2] << 16) |
           (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
}

void File::set_word(std::uint32_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

bool File::read_path(const char* path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (!in.is_open()) {
        *error = "can't be read";
        return false;
    }
    return read(std::move(bytes), error);
}

bool File::write_path(const char* path, std::string* error) {
    // The checksum: the sum of the file's 16-bit words but its own two, each carry added
    // back in, plus the file's length.
    const std::uint32_t checksum_at = optional_ + 64;
    std::uint32_t sum = 0;
    for (std::uint32_t at = 0; at < bytes_.size(); at += 2) {
        if (at - checksum_at < 4) continue;
        sum += bytes_[at] | (at + 1 < bytes_.size() ? bytes_[at + 1] << 8 : 0);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum + (sum >> 16)) & 0xFFFF;
    set_word(checksum_at, sum + static_cast<std::uint32_t>(bytes_.size()));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes_.data()),
              static_cast<std::streamsize>(bytes_.size()));
    if (!out.good()) {
        *error = "can't be written";
        return false;
    }
    return true;
}

bool File::read(std::vector<unsigned char> bytes, std::string* error) {
    bytes_ = std::move(bytes);
    const auto half = [this](std::uint32_t at) { return word(at) & 0xFFFF; };
    const std::uint32_t header = word(0x3C);
    if (half(0) != 0x5A4D || word(header) != 0x00004550) {
        *error = "not a PE file";
        return false;
    }
    const std::uint32_t coff = header + 4, optional = coff + 20;
    if (half(coff) != 0x14C || half(optional) != 0x10B) {
        *error = "not PE32 for i386";
        return false;
    }
    optional_ = optional;
    image_base_ = word(optional + 28);
    image_size_ = word(optional + 56);
    const std::uint32_t directories = word(optional + 92);
    for (std::uint32_t i = 0; i < directories && i < 16; ++i) {
        directory_[i][0] = word(optional + 96 + 8 * i);
        directory_[i][1] = word(optional + 100 + 8 * i);
    }
    const std::uint32_t count = half(coff + 2);
    std::uint32_t at = optional + half(coff + 16);
    for (std::uint32_t i = 0; i < count; ++i, at += 40) {
        if (at + 40 > bytes_.size()) {
            *error = "section table cut short";
            return false;
        }
        sections_.push_back(Section{word(at + 12), word(at + 20), word(at + 16)});
    }
    return true;
}

std::uint32_t File::offset_of(std::uint32_t rva) const {
    for (const Section& s : sections_) {
        if (rva >= s.rva && rva - s.rva < s.raw_size) {
            const std::uint32_t at = s.offset + (rva - s.rva);
            return at < bytes_.size() ? at : 0;
        }
    }
    return 0;
}

bool File::name_at(std::uint32_t rva, std::string* name) const {
    std::uint32_t at = offset_of(rva);
    if (at == 0) return false;
    name->clear();
    for (; at < bytes_.size() && bytes_[at] != 0; ++at) {
        if (!std::isprint(bytes_[at]) || name->size() > 1024) return false;
        name->push_back(static_cast<char>(bytes_[at]));
    }
    return at < bytes_.size() && !name->empty();
}

bool File::read_names(const std::string& dll, std::uint32_t table, std::uint32_t base,
                      const char* how, std::vector<Import>* out, std::string* error) const {
    std::uint32_t at = offset_of(table - base);
    if (at == 0) {
        *error = dll + "'s name table lies outside the file";
        return false;
    }
    for (std::uint32_t n = 0;; ++n, at += 4) {
        const std::uint32_t entry = word(at);
        if (entry == 0) return true;
        if (n == kMostEntries) break;
        std::string function;
        if ((entry & kOrdinalFlag) != 0) {
            function = "#" + std::to_string(entry & 0xFFFF);
        } else if (!name_at(entry - base + 2, &function)) {
            break;
        }
        out->push_back(Import{dll, function, how});
    }
    *error = dll + "'s name table holds an entry that is no import";
    return false;
}

bool File::import_descriptors(std::vector<ImportDescriptor>* out, std::string* error) const {
    const std::uint32_t table = directory_[kImportDirectory][0];
    if (table == 0) return true;
    std::uint32_t at = offset_of(table);
    if (at == 0) {
        *error = "the import table lies outside the file";
        return false;
    }
    for (std::uint32_t n = 0; n < kMostEntries; ++n, at += kDescriptorSize) {
        const ImportDescriptor d{at, word(at), word(at + 4), word(at + 12), word(at + 16)};
        if (d.name_table == 0 && d.dll_name == 0 && d.address_table == 0) return true;
        out->push_back(d);
    }
    *error = "the import table has no end";
    return false;
}

bool File::is_delay_descriptor(std::uint32_t at, std::uint32_t base) const {
    std::string dll;
    const std::uint32_t handle = word(at + 8) - base;
    const std::uint32_t name_table = offset_of(word(at + 16) - base);
    return name_at(word(at + 4) - base, &dll) && dll.size() > 4 &&
           lower(dll.substr(dll.size() - 4)) == ".dll" && handle != 0 && handle < image_size_ &&
           offset_of(word(at + 12) - base) != 0 && name_table != 0 && word(name_table) != 0;
}

bool File::delay_descriptors(std::vector<DelayDescriptor>* out, std::string* error) const {
    // Attributes 1: fields of RVAs; 0: the old form's addresses.
    const auto base_of = [this](std::uint32_t at) { return (word(at) & 1) != 0 ? 0 : image_base_; };
    std::vector<DelayDescriptor> found;
    const std::uint32_t table = directory_[kDelayImportDirectory][0];
    if (table != 0) {
        const std::uint32_t start = offset_of(table);
        if (start == 0) {
            *error = "the delay-load table lies outside the file";
            return false;
        }
        const std::uint32_t count = directory_[kDelayImportDirectory][1] / kDelayDescriptorSize;
        for (std::uint32_t n = 0; n < count; ++n) {
            const std::uint32_t at = start + n * kDelayDescriptorSize;
            if (word(at + 4) == 0) break;
            found.push_back(DelayDescriptor{at, table + n * kDelayDescriptorSize, base_of(at)});
        }
    }
    for (const Section& s : sections_) {
        for (std::uint32_t i = 0; i + kDelayDescriptorSize <= s.raw_size; i += 4) {
            const std::uint32_t at = s.offset + i;
            if (word(at) <= 1 && is_delay_descriptor(at, base_of(at))) {
                found.push_back(DelayDescriptor{at, s.rva + i, base_of(at)});
            }
        }
    }
    std::sort(found.begin(), found.end(),
              [](const DelayDescriptor& a, const DelayDescriptor& b) { return a.at < b.at; });
    const auto same = [](const DelayDescriptor& a, const DelayDescriptor& b) {
        return a.at == b.at;
    };
    found.erase(std::unique(found.begin(), found.end(), same), found.end());
    out->insert(out->end(), found.begin(), found.end());
    return true;
}

bool File::delay_imports(std::vector<Import>* out, std::string* error) const {
    std::vector<DelayDescriptor> descriptors;
    if (!delay_descriptors(&descriptors, error)) return false;
    for (const DelayDescriptor& d : descriptors) {
        std::string dll;
        if (!name_at(word(d.at + 4) - d.base, &dll)) {
            *error = "a delay-load descriptor names no DLL";
            return false;
        }
        if (!read_names(lower(dll), word(d.at + 16), d.base, "delay", out, error)) return false;
    }
    return true;
}

void File::set_directory(std::uint32_t index, std::uint32_t rva, std::uint32_t size) {
    directory_[index][0] = rva;
    directory_[index][1] = size;
    set_word(optional_ + 96 + 8 * index, rva);
    set_word(optional_ + 100 + 8 * index, size);
}

bool File::imports(std::vector<Import>* out, std::string* error) const {
    std::vector<ImportDescriptor> descriptors;
    if (!import_descriptors(&descriptors, error)) return false;
    for (const ImportDescriptor& d : descriptors) {
        std::string dll;
        if (!name_at(d.dll_name, &dll)) {
            *error = "an import descriptor names no DLL";
            return false;
        }
        dll = lower(dll);
        // A bound table's address table holds addresses, not names: the names are read
        // from the name table, which only a table bound without one lacks.
        if (d.name_table == 0 && d.time_stamp != 0) {
            *error = dll + " is bound and has no name table to read its imports from";
            return false;
        }
        const std::uint32_t names = d.name_table != 0 ? d.name_table : d.address_table;
        if (!read_names(dll, names, 0, "import", out, error)) return false;
    }
    return delay_imports(out, error);
}

}  // namespace pe
