// An asset's record and its keys: saved, removed, and its order number proposed in its nature.
// Every change goes through the data layer's keyed updates, which write the record before its
// keys move, so that an interruption leaves the asset old or new for the index rebuild.
#include <cstdio>

#include "assets/core/ImmoData.h"
#include "assets/register/immo_register.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {

FicheImmo::FicheImmo()
    : VALACQ(KyNbCh::MKD(0)),
      CUMAMO(KyNbCh::MKD(0)),
      DOTAMO(KyNbCh::MKD(0)),
      MTCESS(KyNbCh::MKD(0)),
      TAUX(KyNbCh::MKS(0)) {}

namespace {

// A packed amount as stored: eight blanks (a field never written) count as 0.
std::string Montant(const std::string& stored) {
  return stored.find_first_not_of(' ') == std::string::npos ? KyNbCh::MKD(0) : stored;
}

}  // namespace

FicheImmo FicheDepuisTampons(const ImmoData& d) {
  const ImmoBuffers& b = d.buf;
  DateService ds;
  FicheImmo f;
  f.CODNATI = TrimEnd(b.CODNATI);
  f.NUMNATI = TrimEnd(b.NUMNATI);
  f.DATACQ = ds.DateStockTexte(b.DATACQ);
  f.NOMFRN = TrimEnd(b.NOMFRN);
  f.DESCRI = TrimEnd(b.DESCRI);
  f.REMIMO = TrimEnd(b.REMIMO);
  f.DATCES = ds.DateStockTexte(b.DATCES);
  f.NOMCLT = TrimEnd(b.NOMCLT);
  f.NCTRES = TrimEnd(b.NCTRES);
  f.VALACQ = Montant(b.VALACQ);
  f.CUMAMO = Montant(b.CUMAMO);
  f.DOTAMO = Montant(b.DOTAMO);
  f.MTCESS = Montant(b.MTCESS);
  f.TAUX = b.TAUX.find_first_not_of(' ') == std::string::npos ? KyNbCh::MKS(0) : b.TAUX;
  f.MODAMO = TrimEnd(b.MODAMO);
  f.LCANA = TrimEnd(b.LCANA);
  if (f.LCANA.empty()) f.LCANA = "[]";
  return f;
}

std::int32_t ValOrdre(const std::string& v) {
  std::int32_t n = 0;
  std::size_t i = v.find_first_not_of(' ');
  for (; i != std::string::npos && i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = n * 10 + (v[i] - '0');
    if (n > 99999) break;
  }
  return n;
}

std::int32_t EnrImo(ImmoData& d, const FicheImmo& f, std::int32_t E, std::int32_t natureE) {
  if (f.LCANA.size() > 40) {
    throw KyError(kErrBadArgument,
                  "Liste des Codes Analytiques de plus de 40 Caractères : "_cp + f.LCANA, "EnrImo");
  }
  DateService ds;
  std::string code = f.CODNATI;
  KyNbCh::MinMaj(code);
  const std::string numnati = FitLeft(f.NUMNATI, 5);
  // What could refuse the asset is checked before anything is written: its dates, its key.
  const std::string acquisition = ds.DateTexteStock(f.DATACQ);
  const std::string cession = ds.DateTexteStock(f.DATCES);
  if (const std::int32_t autre = d.Trouve(ImmoIndex::Immo, FitLeft(code, 6) + numnati);
      autre != 0 && autre != E) {
    throw KyError(kErrBadArgument,
                  "Immobilisation " + FitLeft(code, 6) + ":" + numnati +
                      " déjà Existante (Enregistrement "_cp + std::to_string(autre) + ")",
                  "EnrImo");
  }
  // The nature's counter follows the highest order number given, never lower. It goes to the
  // disk before the asset: an interruption may leave a number reserved, never an asset above
  // its nature's counter.
  if (natureE != 0) {
    d.Lire(ImmoFile::Nature, natureE);
    if (ValOrdre(d.buf.NUMNAT) < ValOrdre(numnati)) {
      d.buf.NUMNAT = numnati;
      d.ModifieEnPlace(ImmoFile::Nature, natureE);
      RecordFileService::FlushWriteBack();
    }
  }
  // A replaced asset keeps what the screen does not show; a new one starts blank.
  if (E != 0) {
    d.Lire(ImmoFile::Immo, E);
  } else {
    d.Blank(ImmoFile::Immo);
  }
  ImmoBuffers& b = d.buf;
  b.CODNATI = FitLeft(code, 6);
  b.NUMNATI = numnati;
  b.DATACQ = acquisition;
  b.NOMFRN = FitLeft(f.NOMFRN, 30);
  b.DESCRI = FitLeft(f.DESCRI, 30);
  b.REMIMO = FitLeft(f.REMIMO, 30);
  b.VALACQ = f.VALACQ;
  b.MODAMO = FitLeft(f.MODAMO, 1);
  b.TAUX = f.TAUX;
  b.CUMAMO = f.CUMAMO;
  b.RESIMO = " ";
  b.DATCES = cession;
  b.NOMCLT = FitLeft(f.NOMCLT, 30);
  b.DOTAMO = f.DOTAMO;
  b.LCANA = FitLeft(f.LCANA, 40);
  b.MTCESS = f.MTCESS;
  b.NCTRES = FitLeft(f.NCTRES, 10);
  const std::int32_t num = E != 0 ? d.Modifie(ImmoFile::Immo, E) : d.Cree(ImmoFile::Immo);
  d.Lire(ImmoFile::Immo, num);
  return num;
}

void SupImo(ImmoData& d, std::int32_t E) { d.Supprime(ImmoFile::Immo, E); }

void NoteExerciceDotations(ImmoData& d, const TabExer& t) {
  const std::int32_t e = d.Trouve(ImmoIndex::Parimo, FitLeft(KyDec().Cp(), 2));
  if (e == 0) return;
  d.Lire(ImmoFile::Parimo, e);
  DateService ds;
  std::string texte;
  std::int32_t jour = 0;
  ds.DateStockNo(d.buf.DEBEXOUV, texte, jour);
  if (jour != 0) return;
  d.buf.DEBEXOUV = ds.DateTexteStock(t(1).DateDeb);
  d.ModifieEnPlace(ImmoFile::Parimo, e);
}

std::string NumImo(ImmoData& d, std::int32_t apres) {
  const std::string code = FitLeft(d.buf.CODNAT, 6);
  std::int32_t n = std::max(ValOrdre(d.buf.NUMNAT), apres);
  // The counter may lag behind a number typed by hand: the proposal is the first free one.
  while (++n <= 99999) {
    char numero[12];
    std::snprintf(numero, sizeof numero, "%05d", n);
    if (d.Trouve(ImmoIndex::Immo, code + numero) == 0) return numero;
  }
  return {};
}

}  // namespace ky
