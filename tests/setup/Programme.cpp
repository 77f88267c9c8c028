/*
 * Finds the programs that a bash script runs, reads package arrays out of scripts and follows
 * Debian dependencies between packages. For the first, ProgrammeImSkript() runs a Zerleger over
 * the text: naechstes() cuts it into words and operators, and liste() keeps track of which word
 * stands where a command is expected. Both move one shared position forward, and a $( ) met inside
 * a word calls liste() again from that position, so nested commands land in the same result set.
 * For the packages, PaketeLesen() turns dpkg-query lines into a map, and Huelle() walks that map
 * from a list of starting names.
 */
#include "setup/Programme.h"

#include <cctype>
#include <regex>
#include <sstream>

namespace qxr::test {

namespace {

// Asked last in liste(), after the wrappers, so exec and command are treated as wrappers although
// they are listed here as well.
const std::set<std::string> kEingebaut = {
    ".",       ":",       "[",       "alias",    "bg",      "bind",     "break",     "builtin",  "caller",
    "cd",      "command", "compgen", "complete", "compopt", "continue", "declare",   "dirs",     "disown",
    "echo",    "enable",  "eval",    "exec",     "exit",    "export",   "false",     "fc",       "fg",
    "getopts", "hash",    "help",    "history",  "jobs",    "kill",     "let",       "local",    "logout",
    "mapfile", "popd",    "printf",  "pushd",    "pwd",     "read",     "readarray", "readonly", "return",
    "set",     "shift",   "shopt",   "source",   "suspend", "test",     "times",     "trap",     "true",
    "type",    "typeset", "ulimit",  "umask",    "unalias", "unset",    "wait"};

// Reserved words after which a command follows.
const std::set<std::string> kVorBefehl = {"if",    "then",  "else", "elif", "do",
                                          "while", "until", "!",    "{",    "time"};
// After these no command follows until an operator comes: in "done | sort" it is the | that makes
// sort a command.
const std::set<std::string> kNachBefehl = {"fi", "done", "esac", "}"};

// Programs that run the command their arguments name.
const std::set<std::string> kHuellen = {"env",      "sudo", "exec",  "timeout",
                                        "xvfb-run", "nice", "nohup", "command"};

// One token. Both spellings are kept because they answer different questions: keywords and
// assignments are recognized in text, where a quoted "if" is no keyword, while program names are
// taken from entquotet. The word "${x}" has itself as text and a bare $ as entquotet.
struct Wort {
    bool istOperator = false;
    bool ende = false;
    std::string text;      // the operator, or the word as written
    std::string entquotet; // the word without quotes (substitutions left out)
};

// A recursive-descent reader for the part of bash that decides where commands stand. It is good
// for one pass, as i_ only moves forward.
class Zerleger {
public:
    explicit Zerleger(const std::string& s) : s_(s) {}

    void alles()
    {
        liste(false);
        // Functions are removed only at the end, because a script may call one in a line above its
        // definition. A program that shares its name with a function is therefore never reported.
        for (const std::string& f : funktionen_)
            programme_.erase(f);
    }
    std::set<std::string> programme_;

private:
    bool da(size_t n = 0) const { return i_ + n < s_.size(); }
    // Gives '\0' past the end, so the lookahead with c(1) and c(2) needs no bounds check of its
    // own.
    char c(size_t n = 0) const { return da(n) ? s_[i_ + n] : '\0'; }

    void leerUeberspringen()
    {
        // Leaves the newline in place, even after a comment, because it is an operator that ends a
        // command. A # starts a comment only here, between words; within a word wort() takes it as
        // an ordinary character.
        for (;;) {
            if (c() == ' ' || c() == '\t' || c() == '\r')
                ++i_;
            else if (c() == '\\' && c(1) == '\n')
                i_ += 2;
            else if (c() == '#') {
                while (da() && c() != '\n')
                    ++i_;
            } else
                return;
        }
    }

    // ${...}: up to its closing brace.
    void klammerAusdruck(std::string& roh)
    {
        // Starts on the opening brace and counts nested ones: "${a:-${b}}" goes 1, 2, 1, 0 and
        // ends at the last brace.
        int tiefe = 0;
        while (da()) {
            const char z = c();
            roh += z;
            ++i_;
            if (z == '{')
                ++tiefe;
            else if (z == '}' && --tiefe == 0)
                return;
        }
    }

    // $((...)): arithmetic, which may hold $( ).
    void rechnung()
    {
        int tiefe = 0;
        while (da()) {
            // liste(true) consumes the closing parenthesis of the substitution, so it never
            // reaches the count below. A nested $(( is left to that count, as it opens no command.
            if (c() == '$' && c(1) == '(' && c(2) != '(') {
                i_ += 2;
                liste(true);
                continue;
            }
            if (c() == '(')
                ++tiefe;
            else if (c() == ')' && --tiefe == 0) {
                ++i_;
                if (c() == ')')
                    ++i_;
                return;
            }
            ++i_;
        }
    }

    // A $ at i_: substitution, expansion or a plain dollar.
    void dollar(std::string& roh)
    {
        // Must be tested before the plain $(, which would match as well and read the arithmetic as
        // commands.
        if (c(1) == '(' && c(2) == '(') {
            roh += "$((";
            // Stops on the first parenthesis, as rechnung() counts both, whereas liste(true)
            // expects to start behind the one that opened it.
            i_ += 1;
            rechnung();
        } else if (c(1) == '(') {
            // Only the opening is kept in the text. The $ is what matters later: it tells liste()
            // that the word is no fixed name.
            roh += "$(";
            i_ += 2;
            liste(true);
        } else if (c(1) == '{') {
            roh += '$';
            ++i_;
            klammerAusdruck(roh);
        } else {
            roh += '$';
            ++i_;
        }
    }

    static bool trenner(char z)
    {
        return z == ' ' || z == '\t' || z == '\r' || z == '\n' || z == ';' || z == '&' || z == '|' ||
               z == '(' || z == ')' || z == '<' || z == '>';
    }

    // Reads one word up to an unquoted separator. Quoted and unquoted pieces that touch form a
    // single word, as in bash.
    Wort wort()
    {
        Wort w;
        while (da() && !trenner(c())) {
            const char z = c();
            if (z == '\\') {
                w.text += s_.substr(i_, 2);
                if (da(1))
                    w.entquotet += c(1);
                // With a backslash as the last character i_ ends up one past the end; da() treats
                // that like the end itself.
                i_ += 2;
            } else if (z == '\'') {
                // Nothing is special within single quotes, so the content is copied unseen: the
                // parentheses in sed 's/(x)//' never become operators.
                const size_t ende = s_.find('\'', i_ + 1);
                const size_t bis = ende == std::string::npos ? s_.size() : ende + 1;
                w.text += s_.substr(i_, bis - i_);
                w.entquotet += s_.substr(i_ + 1, bis - i_ - 2);
                i_ = bis;
            } else if (z == '"') {
                w.text += '"';
                ++i_;
                // Substitutions still run within double quotes. In "Paket: $(basename "$deb")" the
                // inner quotes are consumed by the nested liste(), so they do not end the outer
                // string.
                while (da() && c() != '"') {
                    if (c() == '\\') {
                        w.text += s_.substr(i_, 2);
                        w.entquotet += c(1);
                        i_ += 2;
                    } else if (c() == '$') {
                        dollar(w.text);
                        w.entquotet += '$';
                    } else {
                        w.text += c();
                        w.entquotet += c();
                        ++i_;
                    }
                }
                w.text += '"';
                ++i_;
            } else if (z == '$') {
                dollar(w.text);
                w.entquotet += '$';
            } else {
                w.text += z;
                w.entquotet += z;
                ++i_;
            }
        }
        return w;
    }

    Wort naechstes()
    {
        leerUeberspringen();
        Wort w;
        if (!da()) {
            w.ende = true;
            return w;
        }
        w.istOperator = true;
        // Redirections, with an optional descriptor in front.
        size_t j = i_;
        // Looks ahead with j only: in "2>x" the 2 belongs to the redirection, while a number
        // without < or > after it stays an ordinary word, since i_ has not moved.
        while (j < s_.size() && std::isdigit(static_cast<unsigned char>(s_[j])))
            ++j;
        if (j < s_.size() && (s_[j] == '<' || s_[j] == '>' ||
                              (j == i_ && s_[j] == '&' && j + 1 < s_.size() && s_[j + 1] == '>'))) {
            i_ = j;
            while (c() == '<' || c() == '>' || c() == '&')
                ++i_;
            // For "2>&1" the loop above has taken >& and the 1 is the target; no file name
            // follows.
            if (std::isdigit(static_cast<unsigned char>(c())) || c() == '-') {
                ++i_; // >&2, <&-
            } else {
                leerUeberspringen();
                wort(); // the file: no command, but it may hold $( )
            }
            // One marker for every redirection. liste() passes over it without touching its state,
            // so in ">log make" the word make is still the command.
            w.text = "<>";
            return w;
        }
        // The two-character operators must come first: read as two single ; the end of a case
        // branch would be lost, and the next pattern taken for a command.
        for (const char* op : {";;", "&&", "||", "\n", ";", "&", "|", "(", ")"}) {
            if (s_.compare(i_, std::char_traits<char>::length(op), op) == 0) {
                i_ += std::char_traits<char>::length(op);
                w.text = op;
                return w;
            }
        }
        // Blanks, redirections and operators are dealt with above, so i_ stands on a character
        // that belongs to a word. wort() therefore always advances, and the loop in liste() cannot
        // stall.
        w = wort();
        w.istOperator = false;
        return w;
    }

    static bool zuweisung(const std::string& t)
    {
        // Matches NAME=, NAME+= and NAME[index]=, tested on the text as written, so a quoted "a=b"
        // is no assignment. [\s\S]* lets the value span lines, which a dot would not.
        static const std::regex muster(R"(^[A-Za-z_][A-Za-z0-9_]*(\[[^\]]*\])?\+?=[\s\S]*)");
        return std::regex_match(t, muster);
    }

    // Commands up to the end, or (in $( )) up to the ) that closes it.
    void liste(bool bisKlammer)
    {
        // Outside Normal, words are data: the list of a for, the word of a case up to "in", the
        // patterns up to their ), and the inside of [[ ]].
        enum class Modus { Normal, Fuer, FallKopf, Muster, Test };
        Modus modus = Modus::Normal;
        // True while the next word would be a command; the first ordinary word clears it and most
        // operators set it again.
        bool befehl = true;
        // Open subshells at this level, so that the ) of one is not mistaken for the end of the $(
        // ) being read.
        int klammern = 0;
        std::string huelle; // the wrapper whose arguments are being read
        // These three flags describe the next argument of the wrapper: the duration of timeout,
        // the value of an option, or the name that command -v looks up.
        bool dauerFehlt = false;
        bool optionswert = false;
        bool nachschlagen = false;
        // Tokens read ahead and put back. It is a stack, so the one to be read first must be
        // pushed last.
        std::vector<Wort> vorrat;
        auto holen = [&] {
            if (!vorrat.empty()) {
                Wort w = vorrat.back();
                vorrat.pop_back();
                return w;
            }
            return naechstes();
        };
        for (;;) {
            Wort w = holen();
            if (w.ende)
                return;
            if (w.istOperator) {
                const std::string& op = w.text;
                if (op == "<>")
                    continue;
                // Within [[ ]] the operators && and || join conditions and start no command.
                if (modus == Modus::Test)
                    continue;
                if (modus == Modus::Muster) {
                    // Any other operator, such as the | between two patterns or a newline, stays
                    // within the pattern.
                    if (op == ")") {
                        modus = Modus::Normal;
                        befehl = true;
                    }
                    continue;
                }
                huelle.clear();
                if (op == ")") {
                    // This ) closes the $( ) that the caller opened; i_ already stands behind it,
                    // so the caller goes on with the rest of its word.
                    if (klammern == 0 && bisKlammer)
                        return;
                    if (klammern > 0)
                        --klammern;
                    befehl = false;
                } else if (op == "(") {
                    ++klammern;
                    befehl = true;
                } else if (op == ";;") {
                    modus = Modus::Muster;
                } else {
                    // In "for p in lintian man; do" the ; ends the words, and do then passes
                    // through kVorBefehl to the loop's first command.
                    if (modus == Modus::Fuer && (op == ";" || op == "\n"))
                        modus = Modus::Normal;
                    if (modus != Modus::FallKopf)
                        befehl = true;
                }
                continue;
            }

            const std::string& t = w.entquotet;
            switch (modus) {
            case Modus::Fuer:
                continue;
            case Modus::FallKopf:
                if (w.text == "in")
                    modus = Modus::Muster;
                continue;
            case Modus::Muster:
                if (w.text == "esac") {
                    modus = Modus::Normal;
                    befehl = false;
                }
                continue;
            case Modus::Test:
                if (w.text == "]]") {
                    modus = Modus::Normal;
                    befehl = false;
                }
                continue;
            case Modus::Normal:
                break;
            }
            if (!befehl)
                continue;

            if (!huelle.empty()) {
                // command -v runs nothing, but a script that asks for a program uses it, so the
                // name counts: "command -v wine64" reports wine64.
                if (nachschlagen) {
                    nachschlagen = false;
                    huelle.clear();
                    befehl = false;
                    if (t.find('/') == std::string::npos && t.find('$') == std::string::npos)
                        programme_.insert(t);
                    continue;
                }
                if (optionswert) {
                    optionswert = false;
                    continue;
                }
                // Options that take a separate value must be listed here, or the value would be
                // read as the command. In "env -u DISPLAY readelf x" the -u skips DISPLAY, and
                // readelf is found.
                if (!t.empty() && t[0] == '-') {
                    if (huelle == "command" && t == "-v")
                        nachschlagen = true;
                    else if (huelle == "timeout" && (t == "-k" || t == "-s"))
                        optionswert = true;
                    else if (huelle == "env" && (t == "-u" || t == "-C"))
                        optionswert = true;
                    else if (huelle == "xvfb-run" && (t == "-s" || t == "-n" || t == "-e" || t == "-f"))
                        optionswert = true;
                    continue;
                }
                if (huelle == "env" && zuweisung(w.text))
                    continue;
                // The first argument of timeout that is no option is the duration: in "timeout 3
                // sleep 1" this skips the 3.
                if (dauerFehlt) {
                    dauerFehlt = false;
                    continue;
                }
                // The word is now the wrapped command and goes through all checks below, so a
                // wrapper may itself run another wrapper.
                huelle.clear();
            }

            if (kVorBefehl.count(w.text))
                continue;
            if (kNachBefehl.count(w.text)) {
                befehl = false;
                continue;
            }
            if (w.text == "for" || w.text == "select") {
                modus = Modus::Fuer;
                continue;
            }
            if (w.text == "case") {
                modus = Modus::FallKopf;
                continue;
            }
            if (w.text == "[[") {
                modus = Modus::Test;
                continue;
            }
            if (zuweisung(w.text)) {
                // name=( ... ): the words of an array, no commands.
                if (w.text.back() == '=') {
                    leerUeberspringen();
                    // wort() stops at the parenthesis, so an array assignment arrives as "name="
                    // or "name+=" with the ( still unread. Its words are consumed here, but a $( )
                    // among them is still searched, because naechstes() reads them.
                    if (c() == '(') {
                        Wort klammer = naechstes();
                        int tiefe = 1;
                        while (tiefe > 0) {
                            Wort x = naechstes();
                            if (x.ende)
                                return;
                            if (x.istOperator && x.text == "(")
                                ++tiefe;
                            else if (x.istOperator && x.text == ")")
                                --tiefe;
                        }
                        (void)klammer;
                    }
                }
                // befehl stays true: in "Q=1 timeout ..." the command follows the assignment.
                continue;
            }
            // "${array[@]}" may be empty or name a wrapper: the command follows.
            static const std::regex feld(R"re(^"?\$\{[A-Za-z_][A-Za-z0-9_]*\[@\]\}"?$)re");
            if (std::regex_match(w.text, feld))
                continue;
            // name() {: a function of the script.
            {
                // Two tokens of lookahead tell "fehler() {" from a call. For a definition befehl
                // stays true, so that the { that opens the body is accepted.
                Wort a = holen();
                if (a.istOperator && a.text == "(") {
                    Wort b = holen();
                    if (b.istOperator && b.text == ")") {
                        funktionen_.insert(t);
                        continue;
                    }
                    // b goes back before a, so that holen() returns them in their old order.
                    vorrat.push_back(b);
                }
                vorrat.push_back(a);
            }
            befehl = false;
            // A word with a variable or a slash names no program to look up, but it still takes
            // the command position, so its arguments are not read as commands.
            if (w.text.find('$') != std::string::npos || t.find('/') != std::string::npos || t.empty())
                continue;
            // env, timeout and the like are programs themselves and are recorded below as well;
            // command and exec are builtins and are not. befehl is set again because the real
            // command is among the arguments.
            if (kHuellen.count(t)) {
                huelle = t;
                dauerFehlt = t == "timeout";
                befehl = true;
                if (t == "command" || t == "exec")
                    continue;
            }
            if (!kEingebaut.count(t))
                programme_.insert(t);
        }
    }

    // Only a reference, so the script's text must outlive the Zerleger.
    const std::string& s_;
    size_t i_ = 0;
    std::set<std::string> funktionen_;
};

std::vector<std::string> erste(const std::string& abhaengigkeiten)
{
    std::vector<std::string> namen;
    std::istringstream ein(abhaengigkeiten);
    for (std::string teil; std::getline(ein, teil, ',');) {
        // "a (>= 1) | b": the first alternative, without version and arch.
        teil = teil.substr(0, teil.find('|'));
        // The name stops at the first character that cannot belong to it: "b (>= 1.2)" gives b and
        // "c:any" gives c. An empty part matches nothing and adds nothing.
        static const std::regex name(R"(^\s*([a-z0-9][a-z0-9+.-]*))");
        std::smatch m;
        if (std::regex_search(teil, m, name))
            namen.push_back(m[1]);
    }
    return namen;
}

} // namespace

std::set<std::string> ProgrammeImSkript(const std::string& skript)
{
    Zerleger z(skript);
    z.alles();
    return z.programme_;
}

std::vector<std::string> ListeImSkript(const std::string& skript, const std::string& name)
{
    std::vector<std::string> woerter;
    const std::string anfang = name + "=(";
    size_t pos = 0;
    // At the start of a line, so that "fehlend+=(...)" does not count.
    while ((pos = skript.find(anfang, pos)) != std::string::npos) {
        // Rejects a match within a longer name, such as "xpakete=("; a space in front is accepted
        // as well as a line start.
        if (pos == 0 || skript[pos - 1] == '\n' || skript[pos - 1] == ' ')
            break;
        ++pos;
    }
    if (pos == std::string::npos)
        return woerter;
    // The first ) ends the array, so no entry or comment inside it may contain one.
    const size_t ende = skript.find(')', pos);
    std::istringstream ein(skript.substr(pos + anfang.size(), ende - pos - anfang.size()));
    for (std::string zeile; std::getline(ein, zeile);) {
        zeile = zeile.substr(0, zeile.find('#'));
        std::istringstream w(zeile);
        for (std::string x; w >> x;)
            woerter.push_back(x);
    }
    return woerter;
}

std::map<std::string, Paket> PaketeLesen(const std::string& dpkgQuery)
{
    std::map<std::string, Paket> pakete;
    std::istringstream ein(dpkgQuery);
    for (std::string zeile; std::getline(ein, zeile);) {
        std::vector<std::string> feld;
        std::istringstream z(zeile);
        for (std::string f; std::getline(z, f, '\t');)
            feld.push_back(f);
        if (feld.empty() || feld[0].empty())
            continue;
        // getline() yields no field after a trailing tab, so "dash\tyes\trequired\t\t" gives four.
        // Filling up to five keeps the accesses below within bounds.
        feld.resize(5);
        Paket p;
        p.immerDa = feld[1] == "yes" || feld[2] == "required";
        for (const std::string& a : erste(feld[3]))
            p.abhaengigkeiten.push_back(a);
        for (const std::string& a : erste(feld[4]))
            p.abhaengigkeiten.push_back(a);
        // A package listed twice, for example for two architectures, keeps its last line.
        pakete[feld[0]] = std::move(p);
    }
    return pakete;
}

std::set<std::string> Huelle(const std::map<std::string, Paket>& pakete,
                             const std::vector<std::string>& start)
{
    // Result and record of visited names in one, so dependency cycles come to an end.
    std::set<std::string> huelle;
    std::vector<std::string> offen(start.begin(), start.end());
    while (!offen.empty()) {
        // A copy, since pop_back() destroys the element.
        const std::string p = offen.back();
        offen.pop_back();
        if (!huelle.insert(p).second)
            continue;
        const auto it = pakete.find(p);
        // A name without an entry, such as a virtual package, stays in the result but leads no
        // further.
        if (it == pakete.end())
            continue;
        for (const std::string& a : it->second.abhaengigkeiten)
            offen.push_back(a);
    }
    return huelle;
}

} // namespace qxr::test
