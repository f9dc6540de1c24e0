// The report's line buffer: items placed into the line under construction, lines kept in the
// report's memory, each output of a line recorded as an event (so that every further output
// replays the same events), named kinds of lines output again at will, the blank-line and page
// feeds and the move up by lines. Items reach the output device (KyEdition) here.
//
// Memory stays bounded whatever the length of a report: the lines output lately and those of the
// named kinds stay in memory; an older line goes to a temporary file when another output will
// replay the report (and is dropped otherwise), and the events past a few thousand go there too.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/temp_file.h"
#include "print/report/report_traces.h"

namespace ky::report {

// What an item of a line is.
enum class GenreElem : std::uint8_t {
  Texte,         // a text (or a number formatted in its zone)
  Traces,        // the rules, bands and header texts of a framed line
  RemonteLigne,  // the output goes back up one line
};

// One item of a memorised line.
struct ElemEd {
  GenreElem genre = GenreElem::Texte;
  std::string D;             // text to print
  std::string T;             // "N" number, "M" amount, else text
  std::int16_t F = 0;        // zone width in cells
  std::string ND;            // decimals, "?" as many as written
  std::int16_t P = 0;        // column in cells; -1 right after the previous text
  std::int32_t PosAbs = -1;  // twips; -1 none, -2 the position kept for column P
  std::string C;             // "G", "C", "D"
  std::string M;             // print mode
  bool MG = false;           // bold
  std::int32_t Coul = 0;
  std::string NomPolice;
  bool Soul = false;
  bool Ital = false;
  std::shared_ptr<const Traces> traces;  // genre Traces
};

// An output event: line L output N times, on new output lines (avance) or not.
struct Sortie {
  std::int32_t ligne = 0;
  bool avance = true;
  std::int32_t n = 1;
};

// The lines of the open report, by number from 1.
class MemoireLignes {
 public:
  using Ligne = std::vector<ElemEd>;
  // Lines closed that stay in memory, whatever their kind.
  static constexpr std::int32_t kLignesRecentes = 64;

  // Line L: in memory, or read back from the file; an empty line when it was dropped.
  Ligne& operator[](std::int32_t L);
  const Ligne& operator[](std::int32_t L) const {
    return const_cast<MemoireLignes&>(*this)[L];  // reading may bring a line back from the file
  }
  // Whether the lines leaving memory are kept for a replay.
  void Garde(bool garder) { garder_ = garder; }
  bool Gardees() const { return garder_; }
  // Line L is closed: the lines closed long before leave memory, unless a kind holds them.
  void Ferme(std::int32_t L);
  // A kind holds line L (or lets it go).
  void Retient(std::int32_t L);
  void Relache(std::int32_t L);
  // Drops line L (the line under construction when the report ends).
  void Abandonne(std::int32_t L);
  // Empties the memory and the file.
  void Vide();
  // Lines held in memory now (the tests).
  std::size_t EnMemoire() const { return lignes_.size() + lues_.size(); }

 private:
  struct EnLigne {
    Ligne ligne;
    std::int32_t retenue = 0;  // kinds holding the line
  };
  void Sort(std::int32_t L);
  std::unordered_map<std::int32_t, EnLigne> lignes_;
  std::unordered_map<std::int32_t, Ligne> lues_;  // read back for a replay
  std::int32_t courante_ = 1;                     // the line under construction
  TempFile donnees_;                              // the lines' bytes, one after the other
  TempFile index_;                                // 12 bytes a line: offset and size in donnees_
  bool garder_ = false;
};

// The events of the open report, in order.
class JournalSorties {
 public:
  static constexpr std::size_t kEnMemoire = 4096;
  void Ajoute(const Sortie& s);
  void Vide();
  bool empty() const { return nombre_ == 0; }
  std::size_t size() const { return nombre_; }
  // Calls f for each event in order.
  template <typename F>
  void PourChaque(F f) const {
    constexpr std::size_t kTaille = 9;
    const std::size_t ecrits = static_cast<std::size_t>(fichier_.Size() / kTaille);
    std::string bloc;
    for (std::size_t i = 0; i < ecrits; i += kEnMemoire) {
      const std::size_t n = std::min(kEnMemoire, ecrits - i);
      bloc.resize(n * kTaille);
      fichier_.ReadAt(i * kTaille, bloc.data(), bloc.size());
      for (std::size_t k = 0; k < n; ++k) f(Decode(bloc.data() + k * kTaille));
    }
    for (const Sortie& s : tampon_) f(s);
  }

 private:
  static Sortie Decode(const char* p);
  std::vector<Sortie> tampon_;
  TempFile fichier_;
  std::size_t nombre_ = 0;
};

struct LineKind {
  std::string Nom;
  std::vector<std::int32_t> Lignes;
};

struct LignesState {
  MemoireLignes LignesMem;
  std::int32_t NoLigneMem = 1;
  std::vector<LineKind> TypesLigne;  // at most kMaxTypesLigne
  JournalSorties Sorties;            // ListeSorties
  std::string ModeImpCourant = "PS";
  std::string ModePolice;
  bool GrasMode = false;  // lives for the whole run
  bool PagesNumerotees = false;
  bool ImageInterrompue = false;
  bool SansSortie = false;  // the print choice was cancelled: nothing reaches the device
  std::array<float, 501> PosColonne{};  // lives for the whole run
};
LignesState& Lignes();

// A new report: empty line memory, no kinds, no events (the run-wide state is kept).
void OuvreLignes();
// The start of an output: fonts are set afresh.
void DebutSortie();
// The events as a bracket list: "[[12,,1],[1,,3],[7,F,1]]".
std::string ListeSorties();

void AffEd(const std::string& D, bool ErrDep, std::string& M, const std::string& T, std::int16_t& F,
           const std::string& ND, std::int16_t P, const std::string& C, bool MG, std::int32_t Coul,
           std::int32_t PosAbs, const std::string& NomPolice, bool Soul, bool Ital);
// Places a record of traces as the next item of the line, in mode M ("@": the current one).
void AffTraces(std::shared_ptr<const Traces> S, std::string& M, std::int32_t Coul);
void FinLigneMem();
void EdtLigne(bool Avance);
void SortieMem(std::int32_t L, bool Avance, std::int32_t N);
void SortieLigne(std::int32_t L, bool Avance);
void SortieElem(ElemEd& e);
void MemTypeLigne(const std::string& Nom, std::int32_t Mode);
void RejoueTypeLigne(const std::string& Nom, bool Avance, std::int32_t N);
// The index (from 1) of kind Nom, 0 when none.
std::int16_t RechTypeLigne(const std::string& Nom);
void AvanceLignes(std::int32_t N);
void AvancePage();
void RemonteLignes(std::int32_t N);

}  // namespace ky::report
