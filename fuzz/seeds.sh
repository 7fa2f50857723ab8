#!/usr/bin/env bash
# Writes the seed corpora and dictionaries of the fuzz targets from the
# project's own recorded carrier answers (tests/*/fixtures/) and, for carriers
# without recorded files, the answers written in their tests.
#   fuzz/seeds.sh OUT BUILD [few]   (BUILD: the fuzz build folder, for answer_fuzz)
# OUT/<target>/ holds the seeds, OUT/<target>.dict the dictionary. answer_fuzz
# gets every answer of a carrier for each of its requests; with "few" (short
# runs) each answer goes to one of them in turn.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="$1"
build="$2"
few="${3:-}"
rm -rf "$out"
mkdir -p "$out"

# The test folders whose answers belong to each carrier key.
declare -A dirs=(
  [canada]="canada" [dhl]="dhl" [dhl-de]="dhl" [dhl-globalmail]="dhl_globalmail" [dhl-pl]="dhl_pl"
  [dicom]="dicom" [dpd]="dpd" [fedex]="fedex fedex2" [gso]="gso" [ontrac]="ontrac"
  [purolator]="purolator" [royalmail]="royalmail" [stamps]="stamps" [ups]="ups ups2"
  [usps]="usps usps2" [usps-evs]="usps2")

answers="$out/answers"   # one file per answer, by carrier key
mkdir -p "$answers"
for key in "${!dirs[@]}"; do
  mkdir -p "$answers/$key"
  for d in ${dirs[$key]}; do
    if compgen -G "$root/tests/$d/fixtures/*.xml" >/dev/null || compgen -G "$root/tests/$d/fixtures/*.json" >/dev/null; then
      for f in "$root"/tests/"$d"/fixtures/*.{xml,json}; do
        [[ -f $f ]] && cp "$f" "$answers/$key/$d-$(basename "$f")"
      done
    else
      for src in "$root"/tests/"$d"/*.cpp; do
        (cd "$answers/$key" && perl -0777 -ne 'my $n = 0; my $base = $ARGV; $base =~ s{.*/}{}; $base =~ s/\.cpp$//;
          while (/R"([a-z]*)\((.*?)\)\1"/sg) { my $t = $2; next unless $t =~ /^\s*[<{]/; next if length($t) < 8;
            open(my $f, ">", sprintf("%s-%03d", $base, $n++)) or die; print $f $t; close $f }' "$src")
      done
    fi
  done
done

# The actions an answer belongs to, from its file name and its answer
# element's name (the first element named ...Response, ...Reply or
# ...Result, else the document element); "any" when nothing tells.
actions_of() {
  perl -0777 -e '
    my ($path) = @ARGV; open(my $f, "<", $path) or die; local $/; my $t = <$f>;
    my ($name) = $t =~ /<(?:[\w.-]+:)?([\w.-]+(?:Response|Reply|Result|Results))[\s>\/]/;
    ($name) = $t =~ /<(?:[\w.-]+:)?([A-Za-z_][\w.-]*)[\s>\/]/ unless defined $name;
    my $base = $path; $base =~ s{.*/}{};
    my $k = lc(($name // "") . " " . $base);
    my @a;
    if ($k =~ /pickup/) {
      push @a, $k =~ /cancel/ ? "cancelpickup" : $k =~ /rate/ ? "pickuprate" : $k =~ /status|pending/ ? "pickupstatus" : "createpickup";
    } elsif ($k =~ /void|cancel|delete/) { push @a, "voidshipment" }
    elsif ($k =~ /track|trace/) { push @a, "track" }
    elsif ($k =~ /transit|capability|standard|commitment/) { push @a, "timeintransit" }
    elsif ($k =~ /rate|estimate|quote|price/) { push @a, "getallrates" }
    elsif ($k =~ /address|cleanse|verify|validat/) { push @a, "addressvalidate" }
    elsif ($k =~ /account/) { push @a, "accountinfo" }
    elsif ($k =~ /scan|manifest|close/) { push @a, "createmanifest" }
    elsif ($k =~ /locat|dropoff/) { push @a, "findlocations" }
    elsif ($k =~ /subscription|quantum|qvevents/) { push @a, "getsubscription" }
    elsif ($k =~ /purchase/) { push @a, "purchasepostage" }
    elsif ($k =~ /ship|indicium|label|certify|evs|ncshipment/) { push @a, "submitshipment" }
    print @a ? "@a" : "any";' "$1"
}

# answer_fuzz: two bytes picking the request, a head byte (0: status 200,
# text/xml) and the answer. Each answer goes to the requests of its carrier
# and action (all of the carrier's when its action is not known); with "few"
# to one of them in turn.
mkdir -p "$out/answer_fuzz"
declare -A route=()
for f in "$answers"/*/*; do route[$f]="$(actions_of "$f")"; done
declare -A turn=()
while IFS=$'\t' read -r i key action; do
  [[ -d "$answers/$key" ]] || continue
  hi=$(printf '\\x%02x' $((i >> 8)))
  lo=$(printf '\\x%02x' $((i & 255)))
  files=()
  for f in "$answers/$key"/*; do
    [[ -f $f ]] || continue
    [[ ${route[$f]} == any || " ${route[$f]} " == *" $action "* ]] && files+=("$f")
  done
  ((${#files[@]} > 0)) || continue
  if [[ $few == few ]]; then
    n=${turn[$key]:-0}
    files=("${files[n % ${#files[@]}]}")
    turn[$key]=$((n + 1))
  else
    printf "$hi$lo\\x00" >"$out/answer_fuzz/$i-empty"
  fi
  for f in "${files[@]}"; do
    { printf "$hi$lo\\x00"; cat "$f"; } >"$out/answer_fuzz/$i-$(basename "$f")"
  done
  # Operations of these carriers make several exchanges (a log-in or token
  # first, links or letters after): the answer with the two that follow it
  # in the tests.
  [[ $few != few && " dpd dhl-globalmail canada fedex usps stamps " == *" $key "* ]] || continue
  all=("$answers/$key"/*)
  for f in "${files[@]}"; do
    for ((k = 0; k < ${#all[@]}; ++k)); do [[ ${all[k]} == "$f" ]] && break; done
    ((k + 2 < ${#all[@]})) || continue
    {
      printf "$hi$lo\\x00"; cat "${all[k]}"
      printf '\n--zv-answer--\n\x00'; cat "${all[k + 1]}"
      printf '\n--zv-answer--\n\x00'; cat "${all[k + 2]}"
    } >"$out/answer_fuzz/$i-seq-$(basename "$f")"
  done
done < <(ZV_FUZZ_LIST_CASES=1 UBSAN_OPTIONS=halt_on_error=0 "$build/fuzz/answer_fuzz" 2>/dev/null)

# soap_fuzz: a byte picking the client profile, a head byte, the answer.
mkdir -p "$out/soap_fuzz"
n=0
for f in "$answers"/*/*; do
  grep -q "Envelope" "$f" || continue
  { printf "\\x$(printf %02x $((n % 32)))\\x00"; cat "$f"; } >"$out/soap_fuzz/$n"
  n=$((n + 1))
done

# xml_fuzz and display_fuzz: the answers as they are.
mkdir -p "$out/xml_fuzz" "$out/display_fuzz" "$out/request_fuzz"
for f in "$answers"/*/*; do
  name="$(basename "$(dirname "$f")")-$(basename "$f")"
  case "$(head -c 64 "$f" | tr -d ' \t\r\n' | head -c 1)" in
    "<") cp "$f" "$out/xml_fuzz/$name" ;;
  esac
  cp "$f" "$out/display_fuzz/$name"
done

# request_fuzz: the requests written in the engine's tests.
(cd "$out/request_fuzz" && perl -0777 -ne 'my $n = 0; while (/R"([a-z]*)\((.*?)\)\1"/sg) { my $t = $2;
  next unless $t =~ /^\s*\{/; open(my $f, ">", sprintf("req-%03d", $n++)) or die; print $f $t; close $f }' \
  "$root/tests/api/dispatch_test.cpp")

# Dictionaries: the fixed tokens of each target, then every element name,
# attribute name and JSON key of the answers.
names="$out/names.dict"
cat "$answers"/*/* | perl -ne 'while (/<\/?(?:[A-Za-z_][\w.-]*:)?([A-Za-z_][\w.-]*)/g) { $s{$1} = 1 }
  while (/\s(?:[A-Za-z_][\w.-]*:)?([A-Za-z_][\w.-]*)=["\x27]/g) { $s{$1} = 1 }
  while (/"([A-Za-z_][\w-]*)"\s*:/g) { $s{$1} = 1 }
  END { print "\"$_\"\n" for sort keys %s }' >"$names"
# ... and the element names, paths and namespaces the decoders look for.
find "$root"/{ups,fedex,usps,stamps,dhl,dpd,royalmail,canada,purolator,dicom,gso,ontrac,soap} \( -name '*.cpp' -o -name '*.h' \) \
  -exec cat {} + | perl -ne 'while (/"((?:[^"\\]|\\.)*)"/g) { my $t = $1; next if length($t) > 120;
    if ($t =~ m{^https?://[\w./:-]+$}) { $s{$t} = 1; next }
    for my $p (split m{/}, $t) { $s{$p} = 1 if $p =~ /^[A-Za-z_][\w.-]{2,}$/ } }
  END { print "\"$_\"\n" for sort keys %s }' | sort -u - "$names" -o "$names"
for t in answer soap xml display; do
  cat "$here/dict/$t.dict" "$names" >"$out/${t}_fuzz.dict"
done
cp "$here/dict/request.dict" "$out/request_fuzz.dict"
