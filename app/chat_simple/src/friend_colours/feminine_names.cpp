// The feminine first names that steer which colour group a new friend is drawn from.
#include "chat_simple/src/friend_colours/feminine_names.h"

#include <QSet>

namespace velto {

// The set is compared with names that isFeminineName has already lower-cased and folded. A new
// entry must therefore be written in lower case and without accents: "zoe" is found for "Zoë",
// while an entry "zoë" would never match.
const QSet<QString>& feminineFirstNames() {
    // Built once, on the first call, and kept for the rest of the run; C++ guards this first build
    // when several threads arrive together. A name listed twice does no harm, since a set holds it
    // once.
    static const QSet<QString> names = {
        "abigail", "abby", "ada", "addison", "adele", "adeline", "agnes", "aileen", "alexandra", "alexis",
        "alice", "alicia", "alison", "allison", "alyssa", "amanda", "amber", "amelia", "amy", "anna",
        "annabel", "annabelle", "anne", "annie", "april", "ashley", "audrey", "ava", "barbara", "beatrice",
        "becky", "bella", "belinda", "bernadette", "beth", "bethany", "betty", "beverly", "bonnie",
        "brenda", "bridget", "brittany", "brooke", "caitlin", "candice", "cara", "carla", "carly", "carol",
        "caroline", "carolyn", "cassandra", "catherine", "cathy", "charlotte", "chelsea", "cheryl",
        "chloe", "christina", "christine", "cindy", "claire", "clara", "claudia", "colleen", "courtney",
        "crystal", "cynthia", "daisy", "danielle", "daphne", "deborah", "debbie", "debra", "denise",
        "diana", "diane", "donna", "doris", "dorothy", "edith", "eileen", "elaine", "eleanor", "elizabeth",
        "ella", "ellie", "eloise", "emily", "emma", "erica", "erin", "esther", "eva", "eve", "evelyn",
        "faith", "felicity", "fiona", "florence", "frances", "gabrielle", "gail", "gemma", "georgia",
        "gillian", "gina", "gladys", "gloria", "grace", "gwen", "hannah", "harriet", "hayley", "hazel",
        "heather", "heidi", "helen", "holly", "hope", "imogen", "irene", "isabel", "isabella", "isabelle",
        "isla", "ivy", "jacqueline", "jade", "jane", "janet", "janice", "jasmine", "jean", "jemima",
        "jenna", "jennifer", "jenny", "jessica", "jill", "joan", "joanna", "joanne", "jocelyn",
        "josephine", "joy", "joyce", "judith", "judy", "julia", "julie", "june", "karen", "kate",
        "katherine", "kathleen", "kathryn", "kathy", "katie", "kayla", "kelly", "kimberly", "kirsten",
        "kristen", "laura", "lauren", "leah", "lily", "linda", "lindsay", "lisa", "lois", "lorraine",
        "louise", "lucy", "lydia", "lynn", "madeline", "madison", "maggie", "mandy", "margaret", "marilyn",
        "marion", "martha", "mary", "matilda", "maureen", "megan", "melanie", "melissa", "michelle",
        "mildred", "millie", "miranda", "molly", "monica", "nancy", "naomi", "natalie", "nicole", "nora",
        "olivia", "paige", "pamela", "patricia", "paula", "pauline", "peggy", "penelope", "penny",
        "philippa", "phoebe", "phyllis", "poppy", "priscilla", "rachel", "rebecca", "rita", "rosa",
        "rosalind", "rose", "rosemary", "ruby", "ruth", "sabrina", "sally", "samantha", "sandra", "sarah",
        "sara", "savannah", "scarlett", "sharon", "sheila", "shirley", "sienna", "sophia", "sophie",
        "stacey", "stella", "stephanie", "susan", "suzanne", "sylvia", "tamara", "tammy", "tanya",
        "teresa", "theresa", "tiffany", "tina", "tracy", "valerie", "vanessa", "vera", "veronica",
        "victoria", "violet", "virginia", "wendy", "whitney", "willow", "yvonne", "zoe", "zara", "adriana",
        "alejandra", "ana", "beatriz", "camila", "carmen", "catalina", "cristina", "daniela", "dolores",
        "elena", "esperanza", "fernanda", "francesca", "gabriela", "giulia", "graciela", "guadalupe",
        "ines", "isabela", "juana", "juliana", "leticia", "lorena", "lucia", "luisa", "luz", "manuela",
        "marcela", "margarita", "maria", "mariana", "marisol", "marta", "mercedes", "milagros", "natalia",
        "paola", "pilar", "raquel", "rocio", "rosario", "silvia", "sofia", "valentina", "ximena",
        "yolanda", "chiara", "federica", "alessandra", "antonella", "giovanna", "serena", "martina",
        "fabiola", "rafaela", "leonor", "joana", "thais", "amelie", "brigitte", "camille", "cecile",
        "celine", "chantal", "colette", "delphine", "elodie", "genevieve", "helene", "isabeau", "josiane",
        "juliette", "lea", "margaux", "marie", "mathilde", "monique", "nathalie", "odile", "sandrine",
        "simone", "solene", "sylvie", "veronique", "yvette", "anke", "birgit", "gisela", "greta", "gudrun",
        "hanna", "heike", "ilse", "ingrid", "johanna", "jutta", "katarina", "katrin", "lena", "liesel",
        "lotte", "maren", "petra", "sabine", "silke", "ursula", "astrid", "freya", "frida", "linnea",
        "maja", "sigrid", "signe", "solveig", "saskia", "femke", "annika", "elsa", "karin", "mette",
        "agnieszka", "alina", "anastasia", "anya", "darya", "ekaterina", "galina", "irina", "ivana",
        "jelena", "katya", "ksenia", "larisa", "ludmila", "magdalena", "malgorzata", "marina", "milena",
        "nadia", "nadezhda", "natasha", "oksana", "olga", "polina", "svetlana", "tatiana", "valeria",
        "vesna", "yulia", "zofia", "zuzana", "dimitra", "eleni", "katerina", "sofie", "vasiliki",
        "despina", "aisha", "amina", "amira", "asma", "aya", "farah", "fatima", "hala", "hana", "hanan",
        "huda", "iman", "jamila", "khadija", "layla", "leila", "lina", "mariam", "maryam", "mona", "nour",
        "noura", "rana", "rania", "reem", "salma", "samira", "sana", "yasmin", "yasmine", "zainab",
        "zahra", "zeynep", "elif", "ayse", "emine", "merve", "esra", "shirin", "parisa", "nasrin", "roya",
        "golnar", "maryem", "tamar", "yael", "noa", "shira", "miriam", "rivka", "chana", "tova", "orly",
        "aarti", "aishwarya", "ananya", "anjali", "anita", "archana", "deepa", "deepika", "divya", "geeta",
        "kavita", "lakshmi", "meena", "neha", "nisha", "pooja", "priya", "priyanka", "radha", "rekha",
        "ritu", "sapna", "shreya", "sita", "sneha", "sunita", "swati", "usha", "vidya", "ayesha", "nazia",
        "sadia", "farzana", "shabnam", "rukhsana", "parveen", "mei", "xiu", "ling", "xiaoling", "yan",
        "jing", "hui", "yuki", "sakura", "haruka", "aiko", "akiko", "emi", "keiko", "mai", "misaki",
        "naoko", "yoko", "yumi", "jiwoo", "jiyeon", "minji", "seoyeon", "soyeon", "eunji", "hyejin", "thi",
        "linh", "lan", "ngoc", "trang", "thao", "nguyet", "siti", "nur", "putri", "dewi", "ayu", "maricel",
        "rowena", "marites", "abena", "adaeze", "adwoa", "akosua", "amara", "ayana", "chiamaka",
        "chidinma", "chioma", "efua", "esi", "folake", "funmilayo", "imani", "kemi", "makena", "nadira",
        "ngozi", "nia", "nkechi", "nomvula", "thandiwe", "thandi", "wanjiru", "yetunde", "zola", "zuri",
    };
    // A reference to the one static set, so a lookup doesn't copy hundreds of strings and the
    // result stays valid after the call.
    return names;
}

}  // namespace velto

#include <QHash>
#include <QRegularExpression>

namespace velto {

namespace {

// Replaces accented letters by plain ones, character by character: "hélène" becomes "helene". The
// table knows lower-case letters only, so the word has to be lower-cased before it comes here.
QString folded(const QString& word) {
    // The lambda fills the map on the first call only; later calls go straight to the lookup.
    static const QHash<QChar, QString> letters = [] {
        // Each row lists characters on the left that all turn into the text on the right. The
        // right side is a string and not a single character because some letters become two, such
        // as "ß" to "ss", so the result can be longer than the word.
        const std::pair<const char16_t*, const char*> table[] = {
            {u"àáâãäåāą", "a"}, {u"æ", "ae"}, {u"çćč", "c"}, {u"ďđ", "d"}, {u"èéêëēęě", "e"}, {u"ìíîïīı", "i"},
            {u"ł", "l"}, {u"ñńň", "n"}, {u"òóôõöøōő", "o"}, {u"œ", "oe"}, {u"ř", "r"}, {u"śšş", "s"},
            {u"ß", "ss"}, {u"ť", "t"}, {u"ùúûüūůű", "u"}, {u"ýÿ", "y"}, {u"źżž", "z"}, {u"ğ", "g"},
        };
        QHash<QChar, QString> map;
        for (const auto& [from, to] : table) {
            // Walks the left side one UTF-16 unit at a time. That suits this table, as each of its
            // letters fits in one unit; a character that needs two would be entered as two
            // separate halves. A letter put in two rows would take the text of the later one.
            for (const QChar c : QString::fromUtf16(from)) map.insert(c, QString::fromLatin1(to));
        }
        return map;
    }();
    QString result;
    // A character that isn't in the map stands for itself, so plain letters, hyphens and other
    // scripts pass through unchanged. The halves of a two-unit character are copied one after the
    // other and so stay together.
    for (const QChar c : word) result += letters.value(c, QString(c));
    return result;
}

}  // namespace

// Looks at the first word alone: "Anna Lee" is tested as "anna", and "Lee, Anna" as "lee", which
// isn't in the set. A hyphen is no break, so "Anne-Marie" is looked up whole and not found,
// although both of its parts are listed.
bool isFeminineName(const QString& name) {
    // Compiled once and shared by all calls. The plus makes a run of breaks count as one, so the
    // comma and the blank in "Anna, Lee" are a single cut.
    static const QRegularExpression breaks(QStringLiteral(R"([\s,.]+)"));
    // Trimmed first, because a leading blank would make the first part of the split empty. An
    // empty name gives an empty first part as well.
    const QString first = name.trimmed().split(breaks).value(0);
    // Also reached by a name that starts with a comma or a full stop: the split then has nothing
    // before its first cut.
    if (first.isEmpty()) return false;
    // The order matters: folding first would miss capital accented letters, so "Élodie" must
    // become "élodie" before it can become "elodie".
    return feminineFirstNames().contains(folded(first.toLower()));
}

}  // namespace velto
