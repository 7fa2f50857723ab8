#!/usr/bin/env bash
# Writes the seed corpora and dictionaries of the fuzz targets from the
# project's own recorded carrier answers (tests/*/fixtures/) and the answers
# written in the carriers' tests.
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
    for f in "$root"/tests/"$d"/fixtures/*.{xml,json}; do
      [[ -f $f ]] || continue
      if [[ $key == stamps ]]; then
        # As the Stamps tests do: recorded answers of older interface
        # versions moved to the namespace and add-on names the gateway reads.
        sed -e 's|http://stamps.com/xml/namespace/2014/01/swsim/swsimv34|http://stamps.com/xml/namespace/2014/09/swsim/swsimv39|g' \
          -e 's|http://stamps.com/xml/namespace/2013/10/swsim/swsimv33|http://stamps.com/xml/namespace/2014/09/swsim/swsimv39|g' \
          -e 's/AddOnTypeV5/AddOnTypeV6/g; s/AddOnV5/AddOnV6/g' "$f" >"$answers/$key/$d-$(basename "$f")"
      elif [[ " ups fedex stamps dhl-pl gso purolator royalmail " == *" $key "* ]] && ! grep -q Envelope "$f"; then
        # A recorded Body content: the envelope around it as the carrier sends it.
        { printf '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>'
          sed '1{/^<?xml/d}' "$f"; printf '</soap:Body></soap:Envelope>'; } >"$answers/$key/$d-$(basename "$f")"
      else
        cp "$f" "$answers/$key/$d-$(basename "$f")"
      fi
    done
    # The answers written in the tests: XML or JSON raw strings, leaving out
    # the requests the tests compare against.
    for src in "$root"/tests/"$d"/*.cpp; do
      soap=""
      [[ " ups fedex stamps dhl-pl gso purolator royalmail " == *" $key "* ]] && soap=1
      (cd "$answers/$key" && D="$d" SOAP="$soap" perl -0777 -ne 'my $n = 0; my $base = $ARGV; $base =~ s{.*/}{}; $base =~ s/\.cpp$//;
        while (/R"([a-z]*)\((.*?)\)\1"/sg) { my $t = $2; next unless $t =~ /^\s*[<{]/; next if length($t) < 8;
          next if $t =~ /Request[\s>]/ && $t !~ /Response|Reply|Result|Fault|Error/;
          # SOAP carriers tests wrap body contents in an envelope of their own.
          $t = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>$t</soap:Body></soap:Envelope>"
            if $ENV{SOAP} && $t =~ /^\s*</ && $t !~ /Envelope/;
          open(my $f, ">", sprintf("%s-%s-%03d", $ENV{D}, $base, $n++)) or die; print $f $t; close $f }' "$src")
    done
  done
  for f in "$here/answers/$key"/*; do
    [[ -f $f ]] && cp "$f" "$answers/$key/fuzz-$(basename "$f")"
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
# text/xml) and the answer. An answer goes to every request of its carrier
# and action; one whose action is not known to one request of its carrier in
# turn. With "few" each request gets one answer.
mkdir -p "$out/answer_fuzz"
declare -A route=() cases_of=() seen=()
for f in "$answers"/*/*; do route[$f]="$(actions_of "$f")"; done
listing="$(ZV_FUZZ_LIST_CASES=1 UBSAN_OPTIONS=halt_on_error=0 "$build/fuzz/answer_fuzz" 2>/dev/null)"
while IFS=$'\t' read -r i key action; do cases_of[$key]=$((${cases_of[$key]:-0} + 1)); done <<<"$listing"
while IFS=$'\t' read -r i key action; do
  [[ -d "$answers/$key" ]] || continue
  hi=$(printf '\\x%02x' $((i >> 8)))
  lo=$(printf '\\x%02x' $((i & 255)))
  nth=${seen[$key]:-0}
  seen[$key]=$((nth + 1))
  files=() j=0
  for f in "$answers/$key"/*; do
    [[ -f $f ]] || continue
    if [[ ${route[$f]} == any ]]; then
      ((j++ % ${cases_of[$key]} == nth)) && files+=("$f")
    elif [[ " ${route[$f]} " == *" $action "* ]]; then
      files+=("$f")
    fi
  done
  ((${#files[@]} > 0)) || continue
  if [[ $few == few ]]; then
    files=("${files[nth % ${#files[@]}]}")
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
done <<<"$listing"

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

# server_fuzz: raw HTTP requests, and the HTTP tokens.
mkdir -p "$out/server_fuzz"
cp "$here/corpus/server/"* "$out/server_fuzz/"
cp "$here/dict/server.dict" "$out/server_fuzz.dict"
