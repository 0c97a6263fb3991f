#!/usr/bin/env perl
# Rewrites a dependency file so that Ninja reads each of its paths whole: the build's files relative to the build,
# the clone's relative to the build, and any other path holding a character Ninja stops at through a link in the build.
# Usage: depfile-paths.pl SOURCE_DIR BUILD_DIR DEPFILE
use strict;
use warnings;
use Cwd qw(getcwd);
use Digest::MD5 qw(md5_hex);
use File::Spec;

my ($source_dir, $build_dir, $depfile) = @ARGV;
my $links = "CMakeFiles/depfile-links";

# What Ninja reads as part of a path; a blank, a hash and a dollar are written escaped and read back whole.
sub read_whole { my ($path) = @_; return $path !~ m|[^A-Za-z0-9+,/_:.~(){}%=@\[\]!\x80-\xFF\- #\$]|; }

sub unescaped {
  my ($token) = @_;
  $token =~ s/\\([ #\\])/$1/g;
  $token =~ s/\$\$/\$/g;
  return $token;
}

sub escaped {
  my ($path) = @_;
  $path =~ s/([ #])/\\$1/g;
  $path =~ s/\$/\$\$/g;
  return $path;
}

sub under {
  my ($path, $folder) = @_;
  return $path eq $folder ? "." : index($path, "$folder/") == 0 ? substr($path, length($folder) + 1) : undef;
}

# A link in the build to the deepest folder (or the file) whose name holds such a character, made whole or not at all.
sub through_link {
  my ($path) = @_;
  my @parts = split m{/}, $path, -1;
  my $last = 0;
  for my $i (0 .. $#parts) { $last = $i unless read_whole($parts[$i]); }
  my $target = join("/", @parts[0 .. $last]);
  my $name = "$links/" . md5_hex($target);
  my $link = "$build_dir/$name";
  my $held = readlink($link);
  unless (defined $held && $held eq $target) {
    mkdir "$build_dir/$links";
    my $made = "$link.$$";
    symlink($target, $made) && rename($made, $link) or return $path;
  }
  return join("/", $name, @parts[$last + 1 .. $#parts]);
}

sub named {
  my ($path) = @_;
  my $absolute = File::Spec->canonpath(File::Spec->rel2abs($path, $build_dir));
  my $in_build = under($absolute, $build_dir);
  return $in_build if defined $in_build && read_whole($in_build);
  my $in_source = under($absolute, $source_dir);
  if (defined $in_source) {
    my $relative = File::Spec->abs2rel($absolute, $build_dir);
    return $relative if read_whole($relative);
  }
  return read_whole($path) ? $path : through_link($absolute);
}

sub token {
  my ($token) = @_;
  my $colon = $token =~ s/:$// ? ":" : "";
  my $path = unescaped($token);
  my $named = named($path);
  return ($named eq $path ? $token : escaped($named)) . $colon;
}

open(my $in, "<:raw", $depfile) or exit 0;
my $text = do { local $/; <$in> };
close($in);
$text =~ s/((?:\\[ #\\]|\$\$|[^\s\\])+)/token($1)/ge;
open(my $out, ">:raw", "$depfile.$$") or exit 0;
print $out $text;
close($out) && rename("$depfile.$$", $depfile);
