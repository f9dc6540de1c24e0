// Lines of a report run written one after the other and read back in the same order, in bounded
// memory whatever the size of the register: past a bound of bytes held, they go to a temporary
// file of the process (unnamed, gone when the run ends, also when it is killed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/block_reader.h"
#include "platform/base/temp_file.h"

namespace ky {

// The bytes a run's lines hold in memory before they go to the temporary file.
inline constexpr std::size_t kBorneSuite = std::size_t{1} << 20;

// A run's lines read back short: a KyError (57), "Fichier temporaire endommagé".
[[noreturn]] void SuiteEndommagee();

// Records of bytes in the order added. A disk that refuses a write, or a record read back
// damaged, is a KyError (57).
class SuiteOctets {
 public:
  explicit SuiteOctets(std::size_t borne = kBorneSuite) : borne_(borne) {}

  void Ajoute(const std::string& r);
  std::uint64_t Nombre() const { return nombre_; }

  // Reads the records from the first, as often as wanted; nothing is added while one reads.
  class Lecteur {
   public:
    explicit Lecteur(const SuiteOctets& s);
    // The next record; false after the last.
    bool Suivant(std::string& r);

   private:
    // The next n bytes: from the file while it has bytes not read, then from what is held (a
    // record is never split between them).
    std::string_view Prend(std::size_t n);
    const SuiteOctets& s_;
    std::uint64_t restants_;   // records not read yet
    std::uint64_t lu_ = 0;     // bytes of the file taken
    std::size_t memoire_ = 0;  // offset of the next bytes to take from what is held in memory
    std::optional<BlockReader> fichier_;
  };

 private:
  std::size_t borne_;
  std::string tampon_;  // the records added since the last went to the file
  TempFile fichier_;
  std::uint64_t nombre_ = 0;
};

// Records of one kind, coded with Code(ByteWriter&, const T&) and Decode(ByteReader&, T&).
template <class T>
class Suite {
 public:
  explicit Suite(std::size_t borne = kBorneSuite) : octets_(borne) {}
  void Ajoute(const T& l) {
    w_.Clear();
    Code(w_, l);
    octets_.Ajoute(w_.Bytes());
  }
  std::uint64_t Nombre() const { return octets_.Nombre(); }

  class Lecteur {
   public:
    explicit Lecteur(const Suite& s) : l_(s.octets_) {}
    bool Suivant(T& l) {
      if (!l_.Suivant(r_)) return false;
      ByteReader r(r_);
      Decode(r, l);
      return true;
    }

   private:
    SuiteOctets::Lecteur l_;
    std::string r_;
  };

 private:
  SuiteOctets octets_;
  ByteWriter w_;
};

}  // namespace ky
