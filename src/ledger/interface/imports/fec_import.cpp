// The import of a tax-audit entries file: the journal checked, the whole file read and checked,
// then written as the company's interface buffer and integrated; the folders a user may import
// from.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "platform/base/block_reader.h"
#include "platform/base/codage_texte.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// The journal "Fec" and its column " D" exist.
bool JournalFecPresent(CgData& d) {
  KyBa ba;
  bool trouve = false;
  ba.LectCle(d.NBa(CgIndex::Ja), FitLeft(kJournalFec, 6), d.NF(CgFile::Ja), trouve);
  if (!trouve) return false;
  // The column is looked up only once the journal itself is found. Its key is the journal code
  // fitted to 6 characters, one space, then the column code.
  ba.LectCle(d.NBa(CgIndex::Jac), FitLeft(kJournalFec, 6) + " " + kColonneFec, d.NF(CgFile::Jac),
             trouve);
  return trouve;
}

std::string Echec() { return "Echec de l'integration"; }

// The bytes of the buffer being written an update holds back at most.
constexpr std::size_t kTampRetenu = std::size_t{8} << 20;

}  // namespace

namespace imports {

// Failure comes back in two ways: false for an empty path, or for a read error that
// RefusedFileText has no words for, and a KyError when it has some. Callers turn false into a
// message; the exception goes past them.
bool LitFichier(const std::string& chemin, std::string& contenu) {
  if (chemin.empty()) return false;
  const std::string disque = NomDisque(chemin);
  const int err = ReadRegularFile(disque, contenu);
  const std::string refus = RefusedFileText(disque, err);
  if (!refus.empty()) throw KyError(kErrPathAccess, refus, "Import");
  return err == 0;
}

// The text goes to "<chemin>.Tmp" first and takes the place of the target as the last step, after
// the sync and the close. An error on the way leaves whatever stood under `chemin` untouched.
void EcritEntier(const std::string& chemin, const std::string& texte) {
  RecordFileService rf;
  const std::string provisoire = chemin + ".Tmp";
  std::int16_t c = 0;
  rf.OuvseqNouveau(provisoire, c);
  rf.EcrireFichSeq(c, texte);
  rf.SynchroDisque();
  rf.CloDonnee(c);
  rf.RemplaceFichier(provisoire, chemin);
}

// The source is copied whole into a temporary file, and every later reading (Chaque, LigneA) works
// on that copy. The check and the writing therefore see the same bytes even if the source changes
// meanwhile. Blocks are appended to the copy, so one object takes one file.
bool FichierFec::Prend(const std::string& chemin) {
  if (chemin.empty()) return false;
  const std::string disque = NomDisque(chemin);
  const int fd = OpenRegular(disque, O_RDONLY);
  if (fd < 0) {
    const std::string refus = RefusedFileText(disque, errno);
    if (!refus.empty()) throw KyError(kErrPathAccess, refus, "Import");
    return false;
  }
  // Closes the descriptor on each way out below, an exception from the copying included.
  struct Ferme {
    int fd;
    ~Ferme() { ::close(fd); }
  } ferme{fd};
  BlockReader lu(fd, kBlocFec);
  for (std::string_view bloc; lu.NextBytes(kBlocFec, bloc);)
    copie_.Append(bloc.data(), bloc.size());
  if (lu.Error() != 0) return false;
  // The encoding of the whole file, from its lines (no character of UTF-8 spans a line end).
  char bom[3] = {};
  // A copy of fewer than 3 bytes leaves the zeros in place, which cannot equal the UTF-8 mark.
  if (copie_.Size() >= 3) copie_.ReadAt(0, bom, 3);
  if (std::string_view(bom, 3) == "\xEF\xBB\xBF") {
    encodage_ = EncodageImport::Utf8;
    return true;
  }
  // One flag for each kind of evidence over all the lines. ASCII lines set neither, as they read
  // the same in both encodings; a UTF-8 line together with a single-byte line makes the file Mele,
  // although each line is sound alone.
  bool utf8 = false, octets = false;
  Chaque([&](std::string_view brute, std::int32_t, std::uint64_t) {
    switch (CodageTexteFichier(brute).codage) {
      case CodageTexte::Ascii:
        break;
      case CodageTexte::Utf8:
        utf8 = true;
        break;
      case CodageTexte::OctetSimple:
        octets = true;
        break;
      case CodageTexte::Mele:
        utf8 = octets = true;
        break;
    }
    // Once both flags are set no further line can change the answer, so the reading stops.
    return !(utf8 && octets);
  });
  // A file of pure ASCII ends with both flags false and is taken as UTF-8, which contains ASCII.
  encodage_ = utf8 && octets ? EncodageImport::Mele
              : octets       ? EncodageImport::Iso885915
                             : EncodageImport::Utf8;
  return true;
}

// Returns how many lines were handed on, counting the one on which `ligne` answered false. With no
// copy taken it returns 0, which LitFecTexte reports as an empty file.
std::int32_t FichierFec::Chaque(
    const std::function<bool(std::string_view, std::int32_t, std::uint64_t)>& ligne) {
  std::int32_t n = 0;
  if (copie_.Descriptor() >= 0) {
    BlockReader lu(copie_.Descriptor(), kBlocFec);
    for (BlockReader::Line l; lu.NextLine(l, BlockReader::Ends::AnyCr);) {
      NoteLignesFec(lu.Held());
      // Stops before the ++n below would overflow a 32-bit number.
      if (n == std::numeric_limits<std::int32_t>::max()) break;
      if (!ligne(l.text, ++n, l.start)) break;
    }
    // A read error ends the loop just as the end of the file does. Without this test a reading cut
    // short would pass for a complete one.
    if (lu.Error() != 0) TempFile::ReadFailed(lu.Error());
  }
  NoteLignesFec(0);
  return n;
}

// `debut` must be a line start given by Chaque: any other position would return the tail of a
// line. Past the end the result is empty. The view does not own its bytes, which belong to the
// window's reader, so use it before the next call moves that window. The window is separate from
// the reader in Chaque, so neither disturbs the other's position.
std::string_view FichierFec::LigneA(std::uint64_t debut) {
  if (copie_.Descriptor() < 0) return {};
  if (!fenetre_) fenetre_.emplace(copie_.Descriptor(), kBlocFec);
  // The block held is kept while it holds the line's start: lines read in file order mostly are.
  fenetre_->Seek(std::min(debut, copie_.Size()));
  BlockReader::Line l;
  if (!fenetre_->NextLine(l, BlockReader::Ends::AnyCr)) {
    if (fenetre_->Error() != 0) TempFile::ReadFailed(fenetre_->Error());
    return {};
  }
  NoteLignesFec(fenetre_->Held());
  return l.text;
}

ImportResultat ImporteTexte(
    CgData& d, const std::string& chemin,
    const std::function<LectureImport(std::string_view contenu,
                                      const std::function<void(const MouvementImport&)>&)>& lit,
    const std::string& etiquette, IntegSuivi& suivi, const IntegrationTamp& integre) {
  std::string contenu;
  if (!LitFichier(chemin, contenu)) {
    ImportResultat r;
    r.titre = "Echec de l'integration";
    r.message = "Le Fichier @" + chemin + "@ est Introuvable";
    return r;
  }
  // The text is read from disk once and stays in `contenu` until this call returns, because
  // ImporteParTampon runs the reader twice over it. The ky:: prefix picks the public overload, the
  // one without a guard file.
  return ky::ImporteParTampon(
      d, chemin,
      [&](const std::function<void(const MouvementImport&)>& m) { return lit(contenu, m); },
      etiquette, suivi, integre);
}

void Erreur(LectureImport& r, std::int32_t n, std::string_view ligne, const std::string& message,
            const std::string& valeur) {
  // Counted before the limit on kept faults is tested. The total shown to the user stays exact,
  // and readers compare this counter before and after a line to know whether the line was refused,
  // so a fault that is not kept must still move it.
  ++r.nbErreurs;
  if (r.erreurs.size() >= kErreursGardees) return;
  IntegErreur e;
  e.ligne = n;
  e.message = message;
  e.valeur = valeur;
  e.texte = BlanchitControles(ligne.substr(0, 300));
  r.erreurs.push_back(std::move(e));
}

// Returns "" on success, otherwise the message of the fault. An empty text is a valid zero, since
// one of the two amount columns is normally blank.
std::string LitMontantImport(const std::string& texte, std::int64_t& centimes, bool plusAdmis) {
  centimes = 0;
  std::string t = texte;
  if (t.empty()) return "";
  // Only the first comma becomes a point: "1234,56" gives "1234.56", while "1,234,56" gives
  // "1.234,56" and is left for LitCentimes to judge.
  if (const std::size_t v = t.find(','); v != std::string::npos) t[v] = '.';
  // The text is known not to be empty here, so t[0] exists. With `plusAdmis`, "+12,50" is read as
  // "12.50"; the FEC reader asks for this, MontantDebitCredit does not.
  if (plusAdmis && t[0] == '+') t.erase(0, 1);
  switch (LitCentimes(t, centimes, FormeMontant::Fichier)) {
    case LectureMontant::Ok:
      return "";
    case LectureMontant::TropGrand:
      return MessageMontantTropGrand();
    case LectureMontant::PasUnNombre:
      break;
  }
  return "Montant Incorrect";
}

void LitLignesTexte(std::string_view contenu, char separateur, LectureImport& r,
                    const std::function<void(std::int32_t n, const std::string& texte,
                                             const ErreurLigne& erreur)>& ligne) {
  r.separateur = separateur;
  // The firms' own exports are CP1252 when not UTF-8; a file mixing both is refused line by line.
  const EncodageImport encodage = EncodageTexte(contenu);
  r.encodage = encodage == EncodageImport::Iso885915 ? EncodageImport::Cp1252 : encodage;
  // These buffers are reused from line to line, so `ligne` must copy what it wants to keep of
  // `texte`.
  std::string texte, defaut, valeur;
  r.lignes = ChaqueLigneImport(contenu, [&](std::string_view brute, std::int32_t n) {
    // Ties a fault to the current line number and its raw bytes, so the callback gives just a
    // message and a value.
    const ErreurLigne erreur = [&](const std::string& m, const std::string& v) {
      Erreur(r, n, brute, m, v);
    };
    if (!DecodeLigneImport(brute, r.encodage, texte, defaut, valeur)) {
      erreur(defaut, valeur);
    } else if (!Trim(texte).empty()) {
      // A TAB that separates nothing is a blank of the text, as the buffer would write it.
      if (separateur != '\t') std::replace(texte.begin(), texte.end(), '\t', ' ');
      // Blank lines and lines that cannot be decoded count in `lignes` but not here.
      ++r.entrees;
      ligne(n, texte, erreur);
    }
    // The reading goes on after a fault, so that one pass reports the faults of the whole file.
    return true;
  });
}

// Adds a movement to its side's total and to the count, or refuses it. `centimes` must be above 0,
// the sign having already been turned into a side by the caller.
bool CompteMouvement(LectureImport& r, const std::string& sens, std::int64_t centimes,
                     const ErreurLigne& erreur) {
  // After one overflow every later movement is refused without a word, so the fault is reported
  // once and not on each remaining line.
  if (r.totalTropGrand) return false;
  std::int64_t& total = sens == "D" ? r.debit : r.credit;
  std::int64_t somme = 0;
  // The sum is made apart and stored only when it neither overflows nor passes the limit, so a
  // refused movement leaves the totals as they were.
  if (centimes > 0 && !__builtin_add_overflow(total, centimes, &somme) && DansLimite(somme)) {
    total = somme;
    ++r.mouvements;
    return true;
  }
  r.totalTropGrand = true;
  // The value reported is the refused movement's amount, not the total. The cents are padded to
  // two digits: 1205 gives "12.05".
  const std::int64_t a = centimes < 0 ? 0 : centimes;
  const std::string cents = std::to_string(a % 100);
  erreur(sens == "D" ? "Total des Débits Trop Grand (13 Chiffres au Plus)"_cp
                     : "Total des Crédits Trop Grand (13 Chiffres au Plus)"_cp,
         std::to_string(a / 100) + "." + (cents.size() < 2 ? "0" : "") + cents);
  return false;
}

// Returns nothing: a fault goes through `erreur`, and the caller learns of it from the fault
// counter having moved.
void VerifieCompteImport(const std::string& compte, const ErreurLigne& erreur) {
  if (compte.empty()) {
    erreur("No de Compte Absent", "");
  } else if (compte.size() > 10) {
    erreur("No de Compte de Plus de 10 Caractères"_cp, compte);
  }
}

std::int64_t MontantDebitCredit(const std::string& debit, const std::string& credit,
                                std::string& sens, const ErreurLigne& erreur) {
  std::int64_t d = 0, c = 0;
  if (const std::string e = LitMontantImport(debit, d, false); !e.empty()) erreur(e, debit);
  if (const std::string e = LitMontantImport(credit, c, false); !e.empty()) erreur(e, credit);
  // The sum returned in this case is the debit, but it is of no use: the fault just counted makes
  // the caller drop the line.
  if (d != 0 && c != 0) erreur("Débit et Crédit sur la Même Ligne"_cp, debit + " / " + credit);
  std::int64_t montant = d != 0 ? d : c;
  sens = d != 0 ? "D" : "C";
  // A negative amount moves to the other side: a debit of "-25,00" comes out as 2500 with the
  // sense "C". Two blank columns give 0 with "C", which the caller skips.
  if (montant < 0) {
    sens = sens == "D" ? "C" : "D";
    montant = -montant;
  }
  return montant;
}

}  // namespace imports

std::vector<std::string> DossiersImport(const ContexteEntreprise& e) {
  std::vector<std::string> r{e.dossier};
  for (const std::string& f : DossiersInterface()) r.push_back(f);
  return r;
}

// Tells whether `chemin` is a regular file lying under one of the import folders. The status is
// taken without following a link, so a symbolic link is refused even when its target is a regular
// file.
bool DansDossiersImport(const ContexteEntreprise& e, const std::string& chemin) {
  std::error_code ec;
  const fs::path p(NomDisque(chemin));
  if (!fs::is_regular_file(fs::symlink_status(p, ec))) return false;
  // Resolves ".." and linked folders before comparing: "/a/imp/../b/f.txt" is judged as lying in
  // "/a/b".
  const fs::path dossier = fs::weakly_canonical(p.parent_path(), ec);
  if (ec) return false;
  for (const std::string& d : DossiersImport(e)) {
    const fs::path racine = fs::weakly_canonical(fs::path(NomDisque(d)), ec);
    // A folder that cannot be resolved is passed over, and the others still count.
    if (ec) continue;
    // Inside the folder or one of its sub-folders.
    auto r = racine.begin();
    auto x = dossier.begin();
    // Compared name by name and not as text, otherwise "/a/import" would seem to lie inside
    // "/a/imp".
    for (; r != racine.end() && x != dossier.end() && *r == *x; ++r, ++x) {
    }
    // The root matches when all its names were used up. A root written with a trailing slash ends
    // in one empty name, which must not count as a difference.
    if (r == racine.end() || (r->empty() && std::next(r) == racine.end())) return true;
  }
  return false;
}

ImportResultat ImporteFec(CgData& d, const std::string& chemin, IntegSuivi& suivi,
                          const IntegrationTamp& integre) {
  ImportResultat r;
  r.titre = Echec();
  imports::FichierFec fichier;
  if (!fichier.Prend(chemin)) {
    r.message = "Le Fichier @" + chemin + "@ est Introuvable";
    return r;
  }
  if (!JournalFecPresent(d)) {
    r.titre = "Journal Inconnu";
    r.message =
        "Le Journal @Fec@ a Une Seule Colonne No @D@ n'Existe pas. Vous devez le créer pour "
        "integrer les Fichiers Fec"_cp;
    return r;
  }

  // The file's line of each line of the buffer, so that a fault the integration finds names the
  // line of the file it comes from: kept in a private temporary file, a few thousand at a time.
  TempFile ligneFichier;
  std::vector<std::int32_t> lot;
  std::uint64_t numerotees = 0;
  // Each entry of the file is one entry of the ledger: the buffer's line where each begins (its
  // lines come together, entry after entry), whatever its running balance does on the way.
  std::vector<std::int32_t> debuts;
  std::string ecritureLue;
  // Moves the numbers gathered so far to the temporary file. It runs at every 4096 numbers, 16
  // KiB, and once more before they are read back.
  const auto verse = [&] {
    if (lot.empty()) return;
    ligneFichier.Append(lot.data(), lot.size() * sizeof(std::int32_t));
    lot.clear();
  };
  r = imports::ImporteParTampon(
      d, chemin,
      [&](const std::function<void(const MouvementImport&)>& mvt) {
        return imports::LitFecEcritures(fichier, [&](const MouvementFec& f) {
          // During the checking pass `mvt` is empty, and calling an empty std::function would
          // throw. Nothing below may run then either, as no buffer line is being written.
          if (!mvt) return;
          MouvementImport m;
          m.ligne = f.ligne;
          m.journal = kJournalFec;
          m.colonne = kColonneFec;
          m.date = f.date;
          m.compte = f.compte;
          m.nomCompte = f.nomCompte;
          m.piece1 = f.piece;
          m.libelles = {f.libelle, f.libelleJournal};
          m.sens = f.sens;
          m.centimes = f.centimes;
          // An entry is its journal and its number together: number 12 of two journals is two
          // entries. No field can hold a TAB here, so the joined key has one meaning.
          std::string ecriture = f.journal;
          ecriture.append(1, '\t').append(f.ecriture);
          if (ecriture != ecritureLue || debuts.empty()) {
            // The counter gives the last line written, so the next one starts the entry. If the
            // entry before wrote no line the counter has not moved, and the same start is not
            // added twice.
            const std::int32_t premiere = CompteurTampCG() + 1;
            if (debuts.empty() || debuts.back() != premiere) debuts.push_back(premiere);
            ecritureLue = std::move(ecriture);
          }
          mvt(m);
          // Every buffer line that appeared during mvt belongs to this line of the file. If the
          // counter goes from 7 to 9, f.ligne is noted twice; if it stays, nothing is noted. The
          // max keeps a negative counter from becoming a huge unsigned number.
          const auto ecrites = static_cast<std::uint64_t>(std::max(0, CompteurTampCG()));
          for (; numerotees < ecrites; ++numerotees) {
            lot.push_back(f.ligne);
            if (lot.size() >= 4096) verse();
          }
        });
      },
      "IntegFec", suivi, integre, "", "", false,
      [&](IntegParams& p) {
        // Runs after the whole buffer is written and before the integration, so the list of starts
        // is complete and can be moved away.
        p.debutsEcriture = std::move(debuts);
        p.nomCompteCree = "Compte créé par l'import FEC"_cp;
      });
  std::vector<IntegErreur>& erreurs = r.integration.verification.erreurs;
  // From here the faults carry line numbers of the buffer, which mean nothing to the user. The
  // rest of the function turns them into lines of the file and logs them.
  if (erreurs.empty()) return r;
  verse();
  // Beyond the movements (the buffer's end line): the file's last line.
  std::map<std::int32_t, std::string> textes;
  for (IntegErreur& e : erreurs) {
    if (e.ligne >= 1 && static_cast<std::uint64_t>(e.ligne) <= numerotees) {
      std::int32_t l = 0;
      ligneFichier.ReadAt((static_cast<std::uint64_t>(e.ligne) - 1) * sizeof l, &l, sizeof l);
      e.ligne = l;
    } else {
      e.ligne = r.lecture.lignes;
    }
    // Creates an empty text, which marks this line as wanted in the single pass below. Several
    // faults may share one line.
    textes[e.ligne];
  }
  fichier.Chaque([&](std::string_view brute, std::int32_t n, std::uint64_t) {
    if (auto it = textes.find(n); it != textes.end()) {
      it->second = BlanchitControles(brute.substr(0, 300));
    }
    // The map is sorted, so its last key is the last line wanted and the reading stops there. It
    // has at least one key, as `erreurs` is not empty.
    return n < textes.rbegin()->first;
  });
  for (IntegErreur& e : erreurs) {
    e.texte = textes[e.ligne];
    SystemFileService().Anomalie(e.Texte(), "IntegFec", false);
  }
  return r;
}

ImportResultat ImporteParTampon(CgData& d, const std::string& chemin, const LectureMouvements& lit,
                                const std::string& etiquette, IntegSuivi& suivi,
                                const IntegrationTamp& integre) {
  return imports::ImporteParTampon(d, chemin, lit, etiquette, suivi, integre, "", "");
}

namespace imports {

IntegParams ParamsImport(std::vector<std::int32_t> indicateurO, bool sansCreation) {
  IntegParams p;
  p.gestionAna = CgInterrupteurs().GestionAna;
  p.gestionBud = CgInterrupteurs().GestionBud;
  p.indicateurO = std::move(indicateurO);
  p.sansCreation = sansCreation;
  return p;
}

IntegResultat Integre(CgData& d, const std::string& tampon, const IntegParams& p, IntegSuivi& suivi,
                      const IntegrationTamp& integre) {
  // When the caller supplies `integre` it does the whole integration, and `suivi` is not passed to
  // it.
  return integre ? integre(tampon, p) : IntegreTamp(d, tampon, p, suivi);
}

// Runs `lit` twice, first to check and then to write, so it must hand on the same movements each
// time and accept an empty callback. Between the two passes come the refusals that leave the
// interface buffer untouched. The buffer is then filled, closed and integrated.
ImportResultat ImporteParTampon(CgData& d, const std::string& chemin, const LectureMouvements& lit,
                                const std::string& etiquette, IntegSuivi& suivi,
                                const IntegrationTamp& integre, const std::string& garde,
                                const std::string& contenuGarde, bool sansCreation,
                                const std::function<void(IntegParams&)>& parametres) {
  ImportResultat r;
  r.titre = Echec();
  // The whole file checked before anything is written.
  r.lecture = lit({});
  if (!r.lecture.Acceptee()) {
    for (const IntegErreur& e : r.lecture.erreurs) {
      SystemFileService().Anomalie(e.Texte(), etiquette, false);
    }
    r.etat = ImportResultat::Refuse;
    r.message = "Le Fichier @" + chemin + "@ Contient " + std::to_string(r.lecture.nbErreurs) +
                " Erreur(s) : Rien n'est Intégré, le Fichier est Conservé"_cp;
    return r;
  }
  for (const std::string& remarque : r.lecture.remarques) {
    SystemFileService().Anomalie(remarque, etiquette, true);
  }
  if (r.lecture.mouvements == 0) {
    r.etat = ImportResultat::Vide;
    r.message = "Le Fichier @" + chemin + "@ est Vide";
    return r;
  }
  // Nothing goes into a buffer that still holds movements another program wrote.
  if (EstCandidatTamp(CheminTampCG())) {
    r.message =
        "Le Tampon d'Interface contient des Mouvements non Intégrés : @Intégrez-le d'abord "
        "(ITI)@, puis relancez l'Import"_cp;
    return r;
  }
  if (!OuvTampCGEntier()) {
    r.message = "Le Tampon d'Interface non Intégré est Conservé : Rien n'est Importé"_cp;
    return r;
  }
  BracketListService bl;
  TampEnrStatut refus;
  std::int32_t ligneRefusee = 0;
  std::vector<std::int32_t> indicateurO;
  try {
    lit([&](const MouvementImport& m) {
      // The callback cannot stop the reader, so after a first refusal the remaining movements pass
      // through without effect, and the first refusal is the one reported.
      if (!refus.Ok()) return;
      std::string libelles = "[]";
      for (const std::string& l : m.libelles) bl.AdjQList(libelles, l);
      const std::int32_t avant = CompteurTampCG();
      const TampEnrStatut s =
          EnrTampCG(m.journal, m.colonne, m.date, m.compte, m.nomCompte, m.nature, m.piece1,
                    m.piece2, libelles, m.sens, DeCentimes(m.centimes), m.analytique,
                    m.titreAnalytique, m.echeance, "", " ");
      if (!s.Ok()) {
        refus = s;
        ligneRefusee = m.ligne;
      } else if (s.code == TampEnrStatut::Ecrit && m.indicateur == "O") {
        indicateurO.push_back(avant + 1);
      }
      // The buffer is written under its temporary name, put in place only at its close: what
      // the update holds back of it goes to that file on the way, so that a long file is neither
      // held back whole nor spilt unit by unit to the update's journal.
      if (RecordFileService::PendingBytes() >= kTampRetenu) RecordFileService::FlushWriteBack();
    });
    if (refus.Ok()) {
      // The guard file is written before the close that puts the buffer in place. If this write
      // throws, the buffer is still open and is abandoned below.
      if (!garde.empty()) EcritEntier(garde, contenuGarde);
      CloTampCG();
    }
  } catch (const KyError& e) {
    // The disk refused a write: the company's buffer is as it was.
    if (TampCGOuvert()) AbandonTampCG();
    r.etat = ImportResultat::Refuse;
    r.message = e.Description() + " : Rien n'est Intégré, le Fichier est Conservé"_cp;
    return r;
  }
  if (!refus.Ok()) {
    // The close was skipped on a refusal, so the buffer is still open and has to be given up here.
    AbandonTampCG();
    r.etat = ImportResultat::Refuse;
    r.message = TexteErreurEcran(ligneRefusee, refus.message, refus.valeur) +
                ". Rien n'est Intégré, le Fichier est Conservé"_cp;
    return r;
  }
  std::string tampon = CheminTampCG();
  // Taken before the integration. The buffer is deleted further down only if its fingerprint is
  // still this one, so a buffer changed meanwhile is kept.
  const std::string empreinte = EmpreinteTamp(tampon);
  IntegParams p = ParamsImport(std::move(indicateurO), sansCreation);
  // Called last, so the caller's settings win over those of ParamsImport.
  if (parametres) parametres(p);
  r.integration = Integre(d, tampon, p, suivi, integre);
  r.message = r.integration.message;
  if (r.integration.etat == IntegResultat::Integre) {
    r.etat = ImportResultat::Integre;
    r.titre = "Import";
    return r;
  }
  r.etat = ImportResultat::Refuse;
  // Refused by its verification, nothing of the buffer was posted: it goes, the file imported
  // stays. A posting stopped on the way keeps it, for the integration to go on where it stopped.
  if (!r.integration.verification.Acceptee() && fs::exists(NomDisque(tampon)) &&
      EmpreinteTamp(tampon) == empreinte) {
    // The guard goes along with its buffer; when the buffer is kept, so is the guard.
    if (!garde.empty()) RecordFileService().SupprimeFichier(garde);
    SupTampCG(tampon);
  }
  r.message += " Le Fichier @" + chemin + "@ est Conservé"_cp;
  return r;
}

}  // namespace imports

}  // namespace ky
