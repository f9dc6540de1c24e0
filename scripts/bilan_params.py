#!/usr/bin/env python3
"""Writes the balance-sheet parameter files Fich/BILAN.DAT, Fich/BILAN.GA and Fich/BILAN.GC.

Each file describes, rubric by rubric, the balance sheet and income statement of a kind of company
on the French standard chart of accounts: DOS text (code page 437) with CR LF line ends, one
rubric line followed by its continuation lines, then a line "." that ends what is read.

Columns of a line (from 1):
   1-10  rubric code (box of the tax forms, or a code of the management balances)
  11-62  label (code page 437: the only columns converted when read)
     63  rubric sense: D or C, the sense in which a balance counts positive
  64-73  low bound of the range (account number or root)
  74-83  high bound
     84  sense filter: D debit balances only, C credit balances only, L all
     85  detail marker: blank lists every account, "*" one total for the range
 86-145  title of a range total (with "*")
A continuation line is blank in columns 1-63 and carries one more range of the rubric above.

The ranges of every class 1 to 7 root are laid out so that an account of at least four digits
falls in exactly one rubric of the balance sheet or of the income statement (accounts whose side
depends on their balance, banks or sundry debtors and creditors, are split by the sense filter):
total assets then equal total liabilities, and the result of the income statement is the result
of classes 6 and 7. A rubric the chart has no account for takes the range AUCUN (no account
number begins with it). Run from the checkout: python3 scripts/bilan_params.py
"""
import pathlib

# (code, label, sense, [ranges]); a range is "low-high", "root", or (range, filter).
ASSETS = [
    ("AA", "Capital souscrit non appelé", "D", ["109"]),
    ("AB", "Frais d'établissement", "D", ["201"]),
    ("AC", "Amortissements frais d'établissement", "C", ["2801"]),
    ("AD", "Frais de recherche et de développement", "D", ["203"]),
    ("AE", "Amortissements frais de recherche", "C", ["2803"]),
    ("AF", "Concessions, brevets et droits similaires", "D", ["205"]),
    ("AG", "Amortissements concessions et brevets", "C", ["2805", "2905"]),
    ("AH", "Fonds commercial", "D", ["206-207"]),
    ("AI", "Amortissements et dépréciations fonds commercial", "C",
     ["2806-2807", "2906-2907"]),
    ("AJ", "Autres immobilisations incorporelles", "D", ["200", "202", "204", "208-209"]),
    ("AK", "Amortissements autres immob. incorporelles", "C",
     ["2800", "2802", "2804", "2808-2809", "2900-2904", "2908-2909"]),
    ("AL", "Avances et acomptes sur immob. incorporelles", "D", ["237"]),
    ("AM", "Dépréciations avances immob. incorporelles", "C", ["2932"]),
    ("AN", "Terrains", "D", ["211-212"]),
    ("AO", "Amortissements et dépréciations terrains", "C", ["2811-2812", "291"]),
    ("AP", "Constructions", "D", ["213-214"]),
    ("AQ", "Amortissements constructions", "C", ["2813-2814"]),
    ("AR", "Installations techniques, matériel et outillage", "D", ["215"]),
    ("AS", "Amortissements installations techniques", "C", ["2815"]),
    ("AT", "Autres immobilisations corporelles", "D", ["210", "216-219", "22"]),
    ("AU", "Amortissements autres immob. corporelles", "C",
     ["2810", "2816-2819", "282-289", "292"]),
    ("AV", "Immobilisations corporelles en cours", "D", ["230-236", "239"]),
    ("AW", "Dépréciations immobilisations en cours", "C", ["2930-2931", "2933-2937", "2939"]),
    ("AX", "Avances et acomptes sur immob. corporelles", "D", ["238"]),
    ("AY", "Dépréciations avances immob. corporelles", "C", ["2938"]),
    ("AZ", "Participations", "D", ["261", "266"]),
    ("BA", "Dépréciations des participations", "C", ["2961", "2966"]),
    ("BB", "Créances rattachées à des participations", "D", ["267-268"]),
    ("BC", "Dépréciations créances rattachées", "C", ["2967-2968"]),
    ("BD", "Autres titres immobilisés", "D", ["271-273"]),
    ("BE", "Dépréciations autres titres immobilisés", "C", ["2971-2973"]),
    ("BF", "Prêts", "D", ["274"]),
    ("BG", "Dépréciations des prêts", "C", ["2974"]),
    ("BH", "Autres immobilisations financières", "D",
     ["24-25", "260", "262-265", "270", "275-278"]),
    ("BI", "Dépréciations autres immob. financières", "C",
     ["294-295", "2960", "2962-2965", "2969-2970", "2975-2979", "298-299"]),
    ("BL", "Matières premières, approvisionnements", "D", ["30-32", "38"]),
    ("BM", "Dépréciations matières et approvisionnements", "C", ["390-392", "398-399"]),
    ("BN", "En cours de production de biens", "D", ["33"]),
    ("BO", "Dépréciations en cours de biens", "C", ["393"]),
    ("BP", "En cours de production de services", "D", ["34"]),
    ("BQ", "Dépréciations en cours de services", "C", ["394"]),
    ("BR", "Produits intermédiaires et finis", "D", ["35-36"]),
    ("BS", "Dépréciations produits intermédiaires et finis", "C", ["395-396"]),
    ("BT", "Marchandises", "D", ["37"]),
    ("BU", "Dépréciations des marchandises", "C", ["397"]),
    ("BV", "Avances et acomptes versés sur commandes", "D", ["4091"]),
    ("BW", "Dépréciations avances et acomptes versés", "C", ["AUCUN"]),
    ("BX", "Clients et comptes rattachés", "D", ["410-418"]),
    ("BY", "Dépréciations des comptes clients", "C", ["491"]),
    ("BZ", "Autres créances", "D",
     ["4090", "4092-4099", "425", "441", "4456", ("46", "D"), ("470-475", "D"),
      ("478-480", "D"), ("482-485", "D"), ("488-489", "D")]),
    ("CA", "Dépréciations des autres créances", "C", ["490", "492-499"]),
    ("CB", "Capital souscrit et appelé, non versé", "D", ["4562"]),
    ("CC", "Dépréciations capital appelé non versé", "C", ["AUCUN"]),
    ("CD", "Valeurs mobilières de placement", "D", ["500-508"]),
    ("CE", "Dépréciations des valeurs mobilières", "C", ["59"]),
    ("CF", "Disponibilités", "D", [("51-52", "D"), "53-58"]),
    ("CH", "Charges constatées d'avance", "D", ["486"]),
    ("CL", "Charges à répartir sur plusieurs exercices", "D", ["481"]),
    ("CM", "Primes de remboursement des obligations", "D", ["169"]),
    ("CN", "Ecarts de conversion actif", "D", ["476"]),
]

LIABILITIES = [
    ("DA", "Capital social ou individuel", "C", ["100-103", "108"]),
    ("DB", "Primes d'émission, de fusion, d'apport", "C", ["104"]),
    ("DC", "Ecarts de réévaluation", "C", ["105", "107"]),
    ("DD", "Réserve légale", "C", ["1061"]),
    ("DE", "Réserves statutaires ou contractuelles", "C", ["1063"]),
    ("DF", "Réserves réglementées", "C", ["1062", "1064"]),
    ("DG", "Autres réserves", "C", ["1060", "1065-1069"]),
    ("DH", "Report à nouveau", "C", ["11"]),
    ("DI", "Résultat de l'exercice (bénéfice ou perte)", "C", ["12"]),
    ("DJ", "Subventions d'investissement", "C", ["13"]),
    ("DK", "Provisions réglementées", "C", ["14"]),
    ("DM", "Produit des émissions de titres participatifs", "C", ["1671"]),
    ("DN", "Avances conditionnées", "C", ["1674"]),
    ("DP", "Provisions pour risques", "C", ["150-152"]),
    ("DQ", "Provisions pour charges", "C", ["153-159"]),
    ("DS", "Emprunts obligataires convertibles", "C", ["161"]),
    ("DT", "Autres emprunts obligataires", "C", ["163"]),
    ("DU", "Emprunts et dettes auprès des établissements crédit", "C",
     ["164", ("51-52", "C")]),
    ("DV", "Emprunts et dettes financières divers", "C",
     ["160", "162", "165-166", "1670", "1672-1673", "1675-1679", "168", "17-19", "450-455"]),
    ("DW", "Avances et acomptes reçus sur commandes en cours", "C", ["419"]),
    ("DX", "Dettes fournisseurs et comptes rattachés", "C", ["400-403", "406-408"]),
    ("DY", "Dettes fiscales et sociales", "C",
     ["420-424", "426-429", "43", "440", "442-444", "4450-4455", "4457-4459", "446-449"]),
    ("DZ", "Dettes sur immobilisations et comptes rattachés", "C", ["269", "279", "404-405"]),
    ("EA", "Autres dettes", "C",
     ["4560-4561", "4563-4569", "457-459", ("46", "C"), ("470-475", "C"), ("478-480", "C"),
      ("482-485", "C"), ("488-489", "C"), "509"]),
    ("EB", "Produits constatés d'avance", "C", ["487"]),
    ("ED", "Ecarts de conversion passif", "C", ["477"]),
]

INCOME = [
    ("FC", "Ventes de marchandises", "C", ["707", "7097"]),
    ("FF", "Production vendue (biens)", "C", ["700-703", "7090-7093"]),
    ("FI", "Production vendue (services)", "C", ["704-706", "708", "7094-7096", "7098-7099"]),
    ("FM", "Production stockée", "C", ["71"]),
    ("FN", "Production immobilisée", "C", ["72"]),
    ("FO", "Subventions d'exploitation", "C", ["74"]),
    ("FP", "Reprises sur amort. et prov., transferts de charges", "C",
     ["780-785", "788-795", "798-799"]),
    ("FQ", "Autres produits", "C", ["73", "750-754", "756-759"]),
    ("FS", "Achats de marchandises", "D", ["607", "6087", "6097"]),
    ("FT", "Variation de stock (marchandises)", "D", ["6037"]),
    ("FU", "Achats de matières premières et approvisionnements", "D",
     ["601-602", "6081-6082", "6091-6092"]),
    ("FV", "Variation de stock (matières et approvisionnements)", "D",
     ["6030-6036", "6038-6039"]),
    ("FW", "Autres achats et charges externes", "D",
     ["600", "604-606", "6080", "6083-6086", "6088-6090", "6093-6096", "6098-6099", "61-62"]),
    ("FX", "Impôts, taxes et versements assimilés", "D", ["63"]),
    ("FY", "Salaires et traitements", "D", ["640-644", "648-649"]),
    ("FZ", "Charges sociales", "D", ["645-647"]),
    ("GA", "Dotations aux amortissements sur immobilisations", "D",
     ["680", "6810-6814", "6818-6819", "682-685", "688-689"]),
    ("GB", "Dotations aux dépréciations sur immobilisations", "D", ["6816"]),
    ("GC", "Dotations aux dépréciations sur actif circulant", "D", ["6817"]),
    ("GD", "Dotations aux provisions pour risques et charges", "D", ["6815"]),
    ("GE", "Autres charges", "D", ["650-654", "656-659"]),
    ("GH", "Bénéfice attribué ou perte transférée", "C", ["755"]),
    ("GI", "Perte supportée ou bénéfice transféré", "D", ["655"]),
    ("GJ", "Produits financiers de participations", "C", ["760-761"]),
    ("GK", "Produits des autres valeurs mobilières", "C", ["762"]),
    ("GL", "Autres intérêts et produits assimilés", "C", ["763-765", "768-769"]),
    ("GM", "Reprises sur provisions, transferts de charges", "C", ["786", "796"]),
    ("GN", "Différences positives de change", "C", ["766"]),
    ("GO", "Produits nets sur cessions de valeurs mobilières", "C", ["767"]),
    ("GQ", "Dotations financières aux amort. et provisions", "D", ["686"]),
    ("GR", "Intérêts et charges assimilées", "D", ["660-665", "668-669"]),
    ("GS", "Différences négatives de change", "D", ["666"]),
    ("GT", "Charges nettes sur cessions de valeurs mobilières", "D", ["667"]),
    ("HA", "Produits exceptionnels sur opérations de gestion", "C", ["770-774"]),
    ("HB", "Produits exceptionnels sur opérations en capital", "C", ["775-779"]),
    ("HC", "Reprises sur provisions, transferts de charges", "C", ["787", "797"]),
    ("HE", "Charges exceptionnelles sur opérations de gestion", "D", ["670-674"]),
    ("HF", "Charges exceptionnelles sur opérations en capital", "D", ["675-679"]),
    ("HG", "Dotations exceptionnelles aux amort. et provisions", "D", ["687"]),
    ("HJ", "Participation des salariés aux résultats", "D", ["690-694"]),
    ("HK", "Impôts sur les bénéfices", "D", ["695-699"]),
]

# Parts of the income statement that the management balances read apart: the consumptions that
# count in the gross margin, the other external charges, the long-term contracts' partial
# products and the other products (SIGEPS + SIGAACE = FW, SIGPNPLT + SIGAP = FQ).
MANAGEMENT = [
    ("SIGEPS", "Achats d'études, prestations et fournitures", "D", ["604-606"]),
    ("SIGAACE", "Autres achats et charges externes", "D",
     ["600", "6080", "6083-6086", "6088-6090", "6093-6096", "6098-6099", "61-62"]),
    ("SIGPNPLT", "Produits nets partiels sur opérations à long terme", "C", ["73"]),
    ("SIGAP", "Autres produits", "C", ["750-754", "756-759"]),
]

# Labels that differ for an association (the association regime prints "FONDS PROPRES") and for
# a golf run as a company.
GOLF_ASSOCIATIF = {
    "DA": "Fonds associatifs sans droit de reprise",
    "DB": "Fonds associatifs avec droit de reprise",
    "DI": "Résultat de l'exercice (excédent ou déficit)",
    "FC": "Ventes de marchandises (boutique, bar)",
    "FI": "Cotisations, droits de jeu et prestations",
    "FQ": "Autres produits de gestion courante",
}
GOLF_COMMERCIAL = {
    "FC": "Ventes de marchandises (boutique, bar)",
    "FI": "Abonnements, droits de jeu et prestations",
}


def field(text, width):
    data = text.encode("cp437")
    if len(data) > width:
        raise SystemExit(f"too long for {width} columns: {text!r}")
    return data.ljust(width, b" ")


def range_part(item):
    bounds, sense_filter = (item, "L") if isinstance(item, str) else item
    low, _, high = bounds.partition("-")
    high = high or low
    return field(low, 10) + field(high, 10) + sense_filter.encode("ascii")


def lines(labels):
    out = []
    for code, label, sense, ranges in ASSETS + LIABILITIES + INCOME + MANAGEMENT:
        label = labels.get(code, label)
        head = field(code, 10) + field(label, 52) + sense.encode("ascii")
        for i, item in enumerate(ranges):
            out.append(((head if i == 0 else b" " * 63) + range_part(item)).rstrip(b" "))
    out.append(b".")
    # After the end line nothing is read: a reminder of the columns for whoever edits the file.
    out.append(b"Colonnes : 1-10 code, 11-62 libelle, 63 sens D/C, 64-73 borne basse,")
    out.append(b"74-83 borne haute, 84 filtre D/C/L, 85 * total de la plage, 86-145 titre.")
    return b"".join(line + b"\r\n" for line in out)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent / "Fich"
    for name, labels in (("BILAN.DAT", {}), ("BILAN.GA", GOLF_ASSOCIATIF),
                         ("BILAN.GC", GOLF_COMMERCIAL)):
        (root / name).write_bytes(lines(labels))


if __name__ == "__main__":
    main()
