#!/usr/bin/perl
# What zvunpack prints for every file that zvpack writes from the word list
# on standard input, files words.1 to words.40 in turn: written here from
# the documented behaviour, apart from the programs, so that the benchmark
# can check their round trip.
#
# The list is a DOS text file in ISO 8859-1: carriage returns are dropped
# and a Ctrl-Z ends it. A line of more than 1022 characters is skipped.
# Each entry keeps its letters with the accents taken off (letters without
# a base letter are dropped), their case, and the spaces, apostrophes and
# hyphens before a letter; everything else is dropped. Entries without a
# letter or with more than 40 letters are left out. Within one length the
# order of the list is kept.
use strict;
use warnings;

binmode STDIN;
binmode STDOUT;

# Base letters of ISO 8859-1 (and the three Windows-1252 letters in C1).
my %base = (
    "\x8A" => 'S', "\x9A" => 's', "\x9F" => 'Y',
    "\xC7" => 'C', "\xD0" => 'D', "\xD1" => 'N', "\xD8" => 'O', "\xDD" => 'Y',
    "\xE7" => 'c', "\xF0" => 'd', "\xF1" => 'n', "\xF8" => 'o', "\xFD" => 'y',
    "\xFF" => 'y',
);
my @spans = ([0xC0, 0xC5, 'A'], [0xC8, 0xCB, 'E'], [0xCC, 0xCF, 'I'],
             [0xD2, 0xD6, 'O'], [0xD9, 0xDC, 'U'],
             [0xE0, 0xE5, 'a'], [0xE8, 0xEB, 'e'], [0xEC, 0xEF, 'i'],
             [0xF2, 0xF6, 'o'], [0xF9, 0xFC, 'u']);
for my $s (@spans) {
    $base{chr $_} = $s->[2] for $s->[0] .. $s->[1];
}
$base{$_} = $_ for ('A' .. 'Z', 'a' .. 'z', ' ', "'", '-');
my $kept = join '', map { sprintf '\\x%02X', ord } sort keys %base;
my $dropped = qr/[^$kept]+/;

my @byLength = ('') x 41;
my $text = do { local $/; <STDIN> };
$text =~ s/\x1A.*//s;
$text =~ tr/\r//d;
for my $line (split /\n/, $text) {
    next if length $line > 1022;
    $line =~ s/$dropped//g;
    $line =~ s/([\x80-\xFF])/$base{$1}/g if $line =~ /[\x80-\xFF]/;
    $line =~ s/[ '\-]+\z//;
    my $n = ($line =~ tr/a-zA-Z//);
    next if $n == 0 || $n > 40;
    $byLength[$n] .= "$line\n";
}
print @byLength[1 .. 40];
