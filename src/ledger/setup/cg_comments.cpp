// The comment of an account (see cg_comments.h).
#include "ledger/setup/cg_comments.h"

#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// Lets the user type the twelve lines of an account's comment, then writes, replaces or deletes
// the one record that holds them. The stored text is split into lines, edited in memory one line
// at a time, and joined again only when F1 is pressed, so leaving by F10 or by an abandon keeps
// the record as it was. Splitting and joining mirror each other: both rest on one line end after
// each line, and a change to one calls for the same change to the other.
constexpr std::int16_t kNbLignes = static_cast<std::int16_t>(kLignesCommentaire);

void Affichage(KySaisie& ks, const LignesCommentaire& lignes, bool existe) {
  for (std::int16_t i = 1; i <= kNbLignes; ++i) {
    // Cleared first, so that a shorter text leaves no tail of the longer one shown there before F5
    // or F6 moved the lines.
    ks.EffaceLigne(i, 1);
    ks.Affiche(i, 1, "N", lignes[static_cast<std::size_t>(i - 1)]);
  }
  ks.MesBasEcran("B",
                 std::string("F1 Enregist - F10 Abandon - F5 Insert Ligne - F6 Suppres Ligne") +
                     (existe ? " - F9 Suppression" : ""));
}

}  // namespace

LignesCommentaire DecoupeCommentaire(const std::string& texte) {
  LignesCommentaire lignes;
  const std::string t = TrimBlanksEnd(texte);
  std::size_t debut = 0;
  for (std::size_t i = 0; i < kLignesCommentaire; ++i) {
    const std::size_t fin = t.find('\n', debut);
    // A text with fewer than twelve line ends leaves the remaining lines empty.
    if (fin == std::string::npos) break;
    lignes[i] = t.substr(debut, fin - debut);
    debut = fin + 1;
  }
  return lignes;
}

std::optional<std::string> ComposeCommentaire(const LignesCommentaire& lignes) {
  std::string texte;
  for (const std::string& l : lignes) texte += TrimBlanksEnd(l) + "\n";
  // The line ends count too: twelve full lines make 12 x 81 = 972 and are refused, while eleven
  // full lines (891) leave 68 characters for the last one.
  if (texte.size() > kTailleCommentaire) return std::nullopt;
  texte.resize(kTailleCommentaire, ' ');
  return texte;
}

std::size_t LigneDepartCommentaire(const LignesCommentaire& lignes) {
  std::size_t derniere = 0;
  for (std::size_t i = 0; i < kLignesCommentaire; ++i) {
    if (!TrimBlanksEnd(lignes[i]).empty()) derniere = i + 1;
  }
  return std::min(derniere + 1, kLignesCommentaire);
}

void EntComPC(CgData& d, bool& Existe) {
  UpdateNotices notices;
  KyDec kd;
  KySaisie ks;
  RecordFileService rf;
  // Taken before anything else can read on this channel: it is the record that F1 replaces and F9
  // deletes. 0 stands for no record yet.
  const std::int32_t enr = Existe ? rf.LocFich(d.NF(CgFile::Compc)) : 0;
  ks.EffaceEcran(false);
  ks.DimensionFeuille(15, 80);
  ks.Titre(std::string(Existe ? "MODIFICATION" : "CREATION") + " DE COMMENTAIRES COMPTE " +
           TrimEnd(d.buf.NCPC) + " " + TrimEnd(d.buf.NOMPC));
  LignesCommentaire lignes;
  if (Existe) lignes = DecoupeCommentaire(d.buf.TEXTECOMPC);
  const std::string compte = KyNbCh::FCG(TrimEnd(d.buf.NCPC), 10);
  std::size_t ligne = LigneDepartCommentaire(lignes);
  Affichage(ks, lignes, Existe);
  for (;;) {
    if (kd.AbandonSaisie()) return;
    std::string& l = lignes[ligne - 1];
    std::string v = KyNbCh::FCG(l, static_cast<int>(kLargeurCommentaire));
    std::int16_t tr = 0;
    std::int32_t ordre = 0;
    const auto n = static_cast<std::int16_t>(ligne);
    ks.ModD(v, "A", n, 1, ks.WinCol(1), static_cast<std::int16_t>(kLargeurCommentaire), tr, 0, 0,
            "P", &ordre, "[]", "B");
    // Kept before the key is looked at, so that F1, F5 and F6 work on what was just typed.
    l = TrimBlanksEnd(v);
    if (kd.AbandonSaisie()) return;
    if (tr == kd.FH()) {
      if (ligne > 1) --ligne;
    } else if (tr == kd.PH()) {
      ligne = 1;
    } else if (tr == kd.PB()) {
      ligne = kLignesCommentaire;
    } else if (tr == kd.FB() || tr == kd.CR()) {
      if (ligne < kLignesCommentaire) ++ligne;
    } else if (tr == kd.F5()) {
      if (ligne < kLignesCommentaire) {
        for (std::size_t i = kLignesCommentaire - 1; i >= ligne; --i) lignes[i] = lignes[i - 1];
        lignes[ligne - 1].clear();
      }
      Affichage(ks, lignes, Existe);
    } else if (tr == kd.F6()) {
      for (std::size_t i = ligne; i < kLignesCommentaire; ++i) lignes[i - 1] = lignes[i];
      lignes[kLignesCommentaire - 1].clear();
      Affichage(ks, lignes, Existe);
    } else if (tr == kd.F10()) {
      return;
    } else if (tr == kd.F1()) {
      const std::optional<std::string> texte = ComposeCommentaire(lignes);
      if (!texte) {
        // The lines with their line ends do not fit in the record: nothing is cut silently. The
        // message goes under the twelve lines, which stay as typed.
        ks.AfficheCentre(kNbLignes + 2, "I",
                         "Commentaire trop long : supprimez des caractères pour l'enregistrer"_cp);
        continue;
      }
      d.Blank(CgFile::Compc);
      d.buf.NCCOMPC = compte;
      d.buf.TEXTECOMPC = *texte;
      // An existing comment is replaced in place, so the account never loses it half-way.
      if (Existe) {
        d.ModifieEnPlace(CgFile::Compc, enr);
      } else {
        d.Cree(CgFile::Compc);
      }
      return;
    } else if (tr == kd.F9() && Existe) {
      ks.EffaceLigne(static_cast<std::int16_t>(ks.NbLigne() - 3), 1);
      ks.AfficheCentre(ks.NbLigne() - 3, "I", "Confirmez Vous la Suppression du Commentaire");
      // Starts at no, so the record is deleted only on an explicit yes.
      bool oui = false;
      std::int16_t t = 0;
      ks.SaiLON(oui, t, "B");
      if (kd.AbandonSaisie()) return;
      if (oui) {
        d.Supprime(CgFile::Compc, enr);
        return;
      }
      Affichage(ks, lignes, Existe);
    }
  }
}

}  // namespace ky
